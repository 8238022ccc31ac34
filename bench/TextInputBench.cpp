// Text input: one key typed (and taken back) in a text view holding 10,000
// characters, against Qt's own document doing the same edit and layout
// (goal: at most twice Qt's time); and a frame of the on-screen keyboard
// sliding in at scale 2 (goal: a 120 Hz frame, 8.3 ms).
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/PaintDeviceContext.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

using namespace platform;

namespace {

// Paragraphs of 100 characters: 100 of them make 10,000 characters.
std::string tenThousandCharacters(int paragraphs = 100) {
    std::string text;
    for (int p = 0; p < paragraphs; ++p) {
        for (int i = 0; i < 10; ++i) {
            text += "words here";
        }
        text.back() = '\n';
    }
    text.pop_back();
    text += ".";
    return text;
}

constexpr double kViewWidth = 400;

void BM_QtDocumentKeyAndLayout(benchmark::State& state) {
    // Set up as the text view sets up its document.
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setUndoRedoEnabled(false);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setDefaultFont(Font("Helvetica", 20).qfont());
    document.setTextWidth(kViewWidth - 10);
    document.setPlainText(QString::fromStdString(tenThousandCharacters(int(state.range(0)))));
    benchmark::DoNotOptimize(document.size());
    QTextCursor cursor(&document);
    cursor.setPosition(5000);
    for (auto _ : state) {
        cursor.insertText(QStringLiteral("a"));
        benchmark::DoNotOptimize(document.size());
        cursor.deletePreviousChar();
        benchmark::DoNotOptimize(document.size());
    }
}
// 10,000 characters, and a pasted megabyte.
BENCHMARK(BM_QtDocumentKeyAndLayout)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The whole path of a key: the window's dispatch, the view's edit, content
// size, caret, delegate calls and the display request.
void BM_TextViewKey(benchmark::State& state) {
    testing_support::TestEnvironment env;
    auto window = Window::create(Rect(0, 0, 768, 1024));
    auto view = View::create<TextView>(Rect(100, 100, kViewWidth, 600));
    auto delegate = std::make_shared<TextViewDelegate>();
    view->setDelegate(delegate);
    view->setScrollEnabled(false);
    view->setFont(Font("Helvetica", 20));
    window->addSubview(view);
    view->setText(tenThousandCharacters(int(state.range(0))));
    view->becomeFirstResponder();
    view->setSelectedRange({5000, 0});
    const KeyPress letter{KeyCode::Character, KeyModifierNone, "a"};
    const KeyPress backspace{KeyCode::Backspace, KeyModifierNone, {}};
    for (auto _ : state) {
        window->dispatchKey(letter);
        window->dispatchKey(backspace);
    }
    benchmark::DoNotOptimize(view->contentSize());
}
BENCHMARK(BM_TextViewKey)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// For scale: the same key followed by a repaint of the window at scale 2.
void BM_TextViewKeyAndFrame(benchmark::State& state) {
    testing_support::TestEnvironment env;
    auto window = Window::create(Rect(0, 0, 768, 1024));
    auto view = View::create<TextView>(Rect(100, 100, kViewWidth, 600));
    view->setScrollEnabled(false);
    view->setFont(Font("Helvetica", 20));
    window->addSubview(view);
    view->setText(tenThousandCharacters());
    view->becomeFirstResponder();
    view->setSelectedRange({500, 0});
    QImage buffer(768 * 2, 1024 * 2, QImage::Format_ARGB32_Premultiplied);
    env.advance(0.3);
    for (auto _ : state) {
        window->dispatchText("a");
        PaintDeviceContext frame(&buffer, window->bounds().size, 1.0, 2);
        window->renderFrame(frame);
        window->dispatchKey({KeyCode::Backspace, KeyModifierNone, {}});
    }
}
BENCHMARK(BM_TextViewKeyAndFrame)->Unit(benchmark::kMillisecond);

// Frames of the keyboard (with a 39-point accessory bar) rising over a
// screen with a text view and a few labels, at 120 frames a second.
void BM_KeyboardSlideInFrame(benchmark::State& state) {
    testing_support::TestEnvironment env;
    const int scale = int(state.range(0));
    auto window = Window::create(Rect(0, 0, 768, 1024));
    window->setBackgroundColor(Color::fromRGBA(0.45, 0.32, 0.2));
    auto view = View::create<TextView>(Rect(40, 100, 600, 500));
    view->setText(tenThousandCharacters().substr(0, 1500));
    window->addSubview(view);
    for (int i = 0; i < 10; ++i) {
        auto label = View::create<Label>(Rect(40, 620 + i * 30, 600, 24));
        label->setText("Label " + std::to_string(i));
        window->addSubview(label);
    }
    auto bar = View::create(Rect(0, 0, 768, 39));
    bar->setBackgroundColor(Color::fromWhite(0.3));
    view->setInputAccessoryView(bar);
    QImage buffer(768 * scale, 1024 * scale, QImage::Format_ARGB32_Premultiplied);
    view->becomeFirstResponder();
    for (auto _ : state) {
        if (!window->isAnimating()) {
            state.PauseTiming();
            view->resignFirstResponder();
            env.advance(0.3);
            view->becomeFirstResponder();
            state.ResumeTiming();
        }
        env.advance(1.0 / 120);
        PaintDeviceContext frame(&buffer, window->bounds().size, 1.0, scale);
        window->renderFrame(frame);
        benchmark::DoNotOptimize(buffer.constBits());
    }
}
BENCHMARK(BM_KeyboardSlideInFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
