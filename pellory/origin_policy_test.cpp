/*
 * Checks OriginPolicy::accepts against a list with blanks and an empty entry: own origins, listed
 * ones and a missing Origin pass, while another port or scheme, a trailing slash, the null origin
 * and the empty string are refused.
 */
#include "pellory/origin_policy.h"

#include <gtest/gtest.h>

namespace {

TEST(OriginPolicyTest, AcceptsLocalProgramsOwnOriginsAndListedOnes) {
    const Pellory::OriginPolicy policy(23490, " https://console.example , ,http://a:1");
    struct Case {
        std::optional<std::string> origin;
        bool accepted;
    };
    const Case cases[] = {
        {std::nullopt, true},  // a local program sends none
        {std::string("http://127.0.0.1:23490"), true},
        {std::string("http://localhost:23490"), true},
        {std::string("https://console.example"), true},
        {std::string("http://a:1"), true},
        {std::string("http://127.0.0.1:23491"), false},  // another port is another origin
        {std::string("https://127.0.0.1:23490"), false},
        {std::string("http://evil.example"), false},
        {std::string("null"), false},
        {std::string(""), false},
        {std::string("http://localhost:23490/"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(policy.accepts(c.origin), c.accepted) << c.origin.value_or("(none)");
    }
}

}  // namespace
