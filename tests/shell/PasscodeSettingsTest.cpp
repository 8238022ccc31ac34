/*
 * Drives the passcode settings panel through its Create, Remove, Change and Check states and
 * checks what it reports to a recorder. Input comes from typed digits, tapped keys and computer
 * key presses, and time moves on a test clock. The fixture wires the panel's cancel, change and
 * aprove selectors to a shared Recorder, which logs each report and, on change, the passcode the
 * panel holds at that moment. enter() must come before any typing, since it sets the state and the
 * code to check. Most timing checks rest on the half-second step that follows a finished code,
 * during which the keypad refuses input.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"
#include "tests/shell/PanelsTestSupport.h"

using namespace scribora;

namespace {

// The panel alone on the root view, reporting to a recorder.
class PasscodeSettingsTest : public panels_test::PanelsTest {
protected:
    // Held through a shared_ptr so the TargetAction selectors can point at it. passcodes grows
    // only on change, so passcodes[i] belongs to the i-th change, not to the i-th entry of
    // results.
    struct Recorder {
        std::vector<std::string> results;
        std::vector<std::optional<std::string>> passcodes; // `passcode` when change was reported
        // Must be set before any selector can fire, because change() reads the passcode through
        // it.
        PasscodeSettings* panel = nullptr;
        void cancel() { results.push_back("cancel"); }
        void change() {
            results.push_back("change");
            // Read at report time. The panel wipes its digits right after reporting, so reading
            // them later would give none.
            passcodes.push_back(panel->passcode());
        }
        void aprove() { results.push_back("aprove"); }
    };

    PasscodeSettingsTest() {
        // The panel pointer is stored before the selectors are installed, so no report can reach a
        // recorder without a panel.
        recorder->panel = passcodePanel.get();
        passcodePanel->setCancelSelector(platform::TargetAction<>(recorder, &Recorder::cancel));
        passcodePanel->setChangeSelector(platform::TargetAction<>(recorder, &Recorder::change));
        passcodePanel->setAproveSelector(platform::TargetAction<>(recorder, &Recorder::aprove));
        // On the root view, taps and window key presses can reach the panel's keys.
        root->addSubview(passcodePanel);
    }
    // Sets the state first, then the code to check. The code is turned into its stored form with
    // Note::storedFormOfPasscode, and nullopt clears any code left from an earlier call.
    void enter(std::int32_t state, std::optional<std::string> code = std::nullopt) {
        passcodePanel->setState(state);
        passcodePanel->setPasscodeToCheck(code ? std::optional(Note::storedFormOfPasscode(*code))
                                               : std::nullopt);
    }
    std::string prompt() const { return passcodePanel->infoLabel()->text(); }
    // Types, lets a check finish, and tells whether the keypad took touches.
    void typeAndCheck(const std::string& digits) {
        typeCode(digits);
        // runUntilIdle lets the check queued by the last digit run without moving the clock, so
        // the half-second step after it stays pending.
        env.runUntilIdle();
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

} // namespace

TEST_F(PasscodeSettingsTest, CreateTwiceEqualReportsTheDigitsThenWipesThem) {
    enter(PasscodeSettings::Create);
    EXPECT_EQ(prompt(), "Enter a Passcode");
    typeAndCheck("1234");
    // Once four digits are in, the keypad is off until the next step.
    EXPECT_FALSE(passcodePanel->isUserInteractionEnabled());
    // After half a second the panel asks for the repeat, and the four points are cleared.
    env.advance(0.5);
    EXPECT_EQ(prompt(), "Repeat a Passcode");
    EXPECT_EQ(passcodePanel->pointCount(), 0u);
    typeAndCheck("1234");
    // The report lands exactly at 0.5 s: nothing has arrived at 0.49 s, and a further 0.01 s
    // brings the change.
    env.advance(0.49);
    EXPECT_TRUE(recorder->results.empty());
    env.advance(0.01);
    EXPECT_EQ(recorder->results, (std::vector<std::string>{"change"}));
    // The recorder kept the digits as they were when the change was reported.
    EXPECT_EQ(recorder->passcodes[0], std::optional<std::string>("1234"));
    EXPECT_EQ(passcodePanel->passcode(), std::nullopt) << "digits wiped once reported";
    EXPECT_TRUE(passcodePanel->isUserInteractionEnabled());
}

TEST_F(PasscodeSettingsTest, OutcomesByState) {
    struct Case {
        const char* name;
        std::int32_t state;
        std::optional<std::string> stored;
        std::string typed;
        std::vector<std::string> results; // after 0.5 s
        std::string prompt;               // after 0.5 s
        std::string notice;               // failure notice text, "" when hidden
    };
    // For Create, typed holds both entries, the first four digits and then the rest. For the other
    // states it holds one entry. stored is the code given to enter(), none for Create.
    const Case cases[] = {
        {"create, mismatch",
         PasscodeSettings::Create,
         {},
         "1234"
         "5678",
         {},
         "Enter a Passcode",
         "Passcodes did not match"},
        {"remove, right", PasscodeSettings::Remove, "4321", "4321", {"change"}, "Enter a Passcode", ""},
        {"remove, wrong",
         PasscodeSettings::Remove,
         "4321",
         "4320",
         {},
         "Enter a Passcode",
         "Failed Passcode Attempt"},
        {"change, right old", PasscodeSettings::Change, "1111", "1111", {}, "Enter new Passcode", ""},
        {"check, right", PasscodeSettings::Check, "0007", "0007", {"aprove"}, "Enter a Passcode", ""},
        {"check, wrong",
         PasscodeSettings::Check,
         "0007",
         "7000",
         {},
         "Enter a Passcode",
         "Failed Passcode Attempt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Panel and recorder live across all cases, so each case clears the reports and compares
        // only its own.
        recorder->results.clear();
        recorder->passcodes.clear();
        enter(c.state, c.stored);
        // For Create, the 0.5 s between the halves lets the repeat prompt come before the second
        // code.
        if (c.state == PasscodeSettings::Create) {
            typeAndCheck(c.typed.substr(0, 4));
            env.advance(0.5);
            typeAndCheck(c.typed.substr(4));
        } else {
            typeAndCheck(c.typed);
        }
        // The extra half second and runUntilIdle let the last step fire, so results and prompt are
        // read once settled.
        env.advance(0.5);
        env.runUntilIdle();
        EXPECT_EQ(recorder->results, c.results);
        EXPECT_EQ(prompt(), c.prompt);
        EXPECT_EQ(passcodePanel->pointCount(), 0u);
        EXPECT_TRUE(passcodePanel->isUserInteractionEnabled());
        // The notice counts as shown when its alpha is above zero.
        EXPECT_EQ(passcodePanel->failLabel()->alpha() > 0, !c.notice.empty());
        if (!c.notice.empty()) {
            EXPECT_EQ(passcodePanel->failLabel()->text(), c.notice);
        }
        // A passed removal reports change with no passcode.
        if (c.state == PasscodeSettings::Remove && !c.results.empty()) {
            EXPECT_EQ(recorder->passcodes[0], std::nullopt) << "a removal reports none";
        }
        // Hides the notice so the next case's alpha check starts from hidden.
        passcodePanel->hideFailedView();
    }
}

TEST_F(PasscodeSettingsTest, TheKeypadIsOffWhileAStepIsPending) {
    enter(PasscodeSettings::Check, "1234");
    typeAndCheck("9999");
    typeCode("12"); // refused while the failure clears
    // Still 4: the wrong code's points stay until its step, and the two refused taps added
    // nothing.
    EXPECT_EQ(passcodePanel->pointCount(), 4u);
    env.advance(0.5);
    // After the step the field is empty and takes digits again.
    typeCode("12");
    EXPECT_EQ(passcodePanel->pointCount(), 2u);
    EXPECT_GT(passcodePanel->failLabel()->alpha(), 0) << "the notice stays while the next digits are typed";

    // Delete: one digit at a time, nothing on an empty field.
    auto deleteKey = passcodePanel->viewWithTag(PasscodeSettings::kDeleteKeyTag);
    typeCode("3");
    tap(*deleteKey);
    EXPECT_EQ(passcodePanel->passcode(), std::optional<std::string>("12"));
    // From "12" three deletes give "1", then empty. The last one meets an empty field and changes
    // nothing.
    tap(*deleteKey);
    tap(*deleteKey);
    tap(*deleteKey);
    EXPECT_EQ(passcodePanel->pointCount(), 0u);
}

TEST_F(PasscodeSettingsTest, CancelDropsPendingStepsSoNothingReachesTheNextShowing) {
    // A passed check cancelled within its 0.5 s reports nothing, and the
    // next showing is not cleared or answered by the old step.
    enter(PasscodeSettings::Check, "1234");
    typeAndCheck("1234");
    // Cancel reports at once, ahead of the pending half-second approval, and clears the digits.
    passcodePanel->cancelButtonTouchSelector();
    EXPECT_EQ(recorder->results, (std::vector<std::string>{"cancel"}));
    EXPECT_EQ(passcodePanel->passcode(), std::nullopt);

    enter(PasscodeSettings::Create);
    typeCode("98");
    // A full second on, the old step has fired neither an aprove nor a clearing: the two new
    // points remain.
    env.advance(1);
    env.runUntilIdle();
    EXPECT_EQ(recorder->results, (std::vector<std::string>{"cancel"}));
    EXPECT_EQ(passcodePanel->pointCount(), 2u);

    // A check still running when the state changes never answers.
    enter(PasscodeSettings::Check, "5555");
    typeCode("5555");
    // The state changes before runUntilIdle, so the queued check of "5555" finishes after the
    // change and must not report.
    enter(PasscodeSettings::Create);
    env.runUntilIdle();
    env.advance(1);
    EXPECT_EQ(recorder->results, (std::vector<std::string>{"cancel"}));
}

TEST_F(PasscodeSettingsTest, OnlyTheNewestCheckIsAnswered) {
    // Keys pressed while the loop does not turn, so that the right code's
    // check is still on its way when the panel is asked again and a wrong
    // code typed: its late match must open nothing.
    const auto press = [this](const std::string& digits) {
        for (char digit : digits) {
            auto key = std::dynamic_pointer_cast<platform::Button>(
                passcodePanel->viewWithTag(PasscodeSettings::kDigitKeyTag + (digit - '0')));
            passcodePanel->numPadButtonTouchSelector(*key);
        }
    };
    enter(PasscodeSettings::Check, "5555");
    press("5555");
    // The panel is asked again before the "5555" check has run. That check's match against the old
    // code must approve nothing.
    enter(PasscodeSettings::Check, "1234");
    EXPECT_TRUE(passcodePanel->isUserInteractionEnabled()) << "a new state takes digits at once";
    press("9999");
    env.runUntilIdle();
    env.advance(1);
    // Only the wrong "9999" is answered, with the failure notice.
    EXPECT_TRUE(recorder->results.empty());
    EXPECT_GT(passcodePanel->failLabel()->alpha(), 0);
    EXPECT_EQ(passcodePanel->failLabel()->text(), "Failed Passcode Attempt");
}

TEST_F(PasscodeSettingsTest, TheComputersDigitsAndBackspaceActAsTheKeys) {
    using platform::KeyCode;
    // Returns whether the window handled the key.
    const auto press = [&](KeyCode code, const char* text = "") {
        return window->dispatchKey(platform::KeyPress{code, platform::KeyModifierNone, text});
    };
    enter(PasscodeSettings::Check, "1234");
    // True here means the panel took the digit.
    EXPECT_TRUE(press(KeyCode::Character, "1"));
    press(KeyCode::Character, "2");
    press(KeyCode::Character, "7");
    // "1", "2" and "7" give three points.
    EXPECT_EQ(passcodePanel->pointCount(), 3u);
    EXPECT_TRUE(press(KeyCode::Backspace));
    EXPECT_EQ(passcodePanel->passcode(), std::optional<std::string>("12"));
    EXPECT_FALSE(press(KeyCode::Character, "a")); // not a key of the keypad
    press(KeyCode::Character, "3");
    press(KeyCode::Character, "4");
    // "1234" is complete, and its check runs here. The "5" that follows is refused, so the count
    // stays at 4.
    env.runUntilIdle();
    press(KeyCode::Character, "5"); // the keypad is off until the result
    EXPECT_EQ(passcodePanel->pointCount(), 4u);
    // The approval arrives when the half-second step fires.
    env.advance(0.5);
    EXPECT_EQ(recorder->results, (std::vector<std::string>{"aprove"}));
}
