// A notebook file: decoded into its records (the notebook, its pages and
// their elements); one that reads is written again, and that archive reads
// back and writes the same values once more.

#include "model/Note.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/PlistComparison.h"

#include <string>

using testing_support::expandedText;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scribora::Note::registerArchiveClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = platform::KeyedUnarchiver::unarchiveObjectWithData(fuzz::bytes(data, size));
    if (!result)
        return 0;
    const auto written = platform::KeyedArchiver::archivedDataWithRootObject(result.root);
    fuzz::require(written.has_value(), "what was read can be written");
    const auto again = platform::KeyedUnarchiver::unarchiveObjectWithData(*written);
    fuzz::require(again.ok(), "what was written reads back");
    fuzz::require(again.root.objectAs<scribora::Note>() == nullptr || result.root.objectAs<scribora::Note>(),
                  "a notebook reads back as a notebook");
    fuzz::require(result.root.objectAs<scribora::Note>() == nullptr || again.root.objectAs<scribora::Note>(),
                  "a notebook stays a notebook");
    const auto rewritten = platform::KeyedArchiver::archivedDataWithRootObject(again.root);
    fuzz::require(rewritten.has_value() && expandedText(*rewritten) == expandedText(*written),
                  "the values read back are the values written");
    return 0;
}
