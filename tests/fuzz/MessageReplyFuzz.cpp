// The message server's replies: any body gives no reply or an object, and
// the campaign rules choose from whatever campaigns it holds, reading their
// numbers without undefined conversions (the sanitizers stop on one).

#include "platform/foundation/JsonMember.h"
#include "promotion/messages/CampaignRules.h"
#include "promotion/messages/VentiroWire.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace scribora;

namespace {

// The reply's list, as the client keeps one; empty when it is of another type.
Json listOf(const Json& reply, const char* key) {
    const Json* list = platform::jsonMember(reply, key, platform::JsonKind::Array, "Fuzz: the reply's");
    return list ? *list : Json::array();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::HttpResponse response;
    response.completed = true;
    response.status = 200;
    response.body.assign(data, data + size);
    const auto reply = ventiro_wire::replyObject(response, "get_data");
    if (!reply) {
        return 0;
    }
    fuzz::require(reply->is_object(), "a reply that reads is an object");
    const auto campaigns = reply->find("data");
    if (campaigns == reply->end()) {
        return 0;
    }
    for (const int runs : {0, 4, 2147483647}) {
        campaign_rules::Context context;
        context.days = runs;
        context.runs = runs;
        context.now1970 = 1797238800.0;
        context.applicationCode = "SELF";
        context.bundleVersion = "1.0";
        context.installedList = listOf(*reply, "installed_list");
        context.shownList = listOf(*reply, "shown_list");
        context.random = [] { return 7u; };
        const auto chosen = campaign_rules::filterCompaigns(*campaigns, context);
        fuzz::require(!chosen || chosen->is_object(), "the chosen campaign is one of the reply's");
        if (chosen) {
            for (const char* orientation : {"PORTRAIT", "LANDSCAPE"}) {
                if (auto picture = chosen->find(orientation); picture != chosen->end()) {
                    campaign_rules::wholeNumber(*picture, "crc16");
                }
            }
        }
    }
    Json recent = *campaigns;
    campaign_rules::truncateRecentIfNeeded(recent);
    fuzz::require(recent.is_array() && recent.size() <= campaign_rules::kRecentLimit,
                  "the recent list keeps at most its limit");
    return 0;
}
