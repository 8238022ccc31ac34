// The badge server's reply: any bytes give no state or an object, and an
// object gives no announcement or one whose version is a whole number.

#include "promotion/badge/ZorletParser.h"
#include "tests/fuzz/FuzzSupport.h"

using scribora::ZorletParser;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const auto reply = ZorletParser::getStateFromServerData(bytes);
    if (!reply) {
        return 0;
    }
    fuzz::require(reply->is_object(), "a reply that reads is an object");
    if (const auto announcement = ZorletParser::announcement(*reply)) {
        // Written back and read again, the reply announces the same.
        const auto again = ZorletParser::announcement(nlohmann::json::parse(reply->dump()));
        fuzz::require(again && again->show == announcement->show && again->version == announcement->version &&
                          again->device == announcement->device && again->country == announcement->country,
                      "a reply written back announces the same");
    }
    return 0;
}
