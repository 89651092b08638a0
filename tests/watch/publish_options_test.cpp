// SPDX-License-Identifier: MIT
// The publishing options and the password: what each sets, where the password comes from, and
// one line of refusal for each bad use, never holding the password.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mosquitto_broker.h"
#include "watch/mqtt_password.h"
#include "watch/publish_options.h"

namespace {

using watch::PublishRequest;
using Words = std::vector<std::string>;

// The request the words make, or the refusal's words.
base::Result<std::optional<PublishRequest>> requestOf(const Words& words) {
    watch::PublishChoice choice;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const base::Result<bool> taken = choice.take(words, i);
        if (!taken) return taken.failure();
        if (!*taken) return base::failure("not taken: " + words[i]);
    }
    return choice.request();
}

TEST(PublishOptions, EachOptionSetsItsPart) {
    const auto plain = requestOf({"--publish", "mqtt://broker/lab/bench1"});
    ASSERT_TRUE(plain.ok()) << plain.failure().words;
    ASSERT_TRUE(plain->has_value());
    EXPECT_FALSE((*plain)->only);
    EXPECT_FALSE((*plain)->tls());
    EXPECT_EQ((*plain)->text(), "mqtt://broker:1883/lab/bench1");

    const auto all = requestOf({"--publish-only=mqtt://broker/b", "--cafile", "ca.pem", "--user",
                                "bob", "--password-file=pw"});
    ASSERT_TRUE(all.ok()) << all.failure().words;
    const PublishRequest& request = **all;
    EXPECT_TRUE(request.only);
    EXPECT_TRUE(request.tls());
    EXPECT_EQ(request.text(), "mqtts://broker:8883/b");
    EXPECT_EQ(request.caFile, "ca.pem");
    EXPECT_EQ(request.user, "bob");
    EXPECT_EQ(request.passwordFile, "pw");

    const auto userInAddress = requestOf({"--password-file", "pw", "--publish", "mqtt://al@b/t"});
    ASSERT_TRUE(userInAddress.ok()) << userInAddress.failure().words;
    EXPECT_EQ((*userInAddress)->user, "al");

    const auto none = requestOf({});
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());
    // Another option is left to its own parser.
    watch::PublishChoice choice;
    std::size_t i = 0;
    EXPECT_FALSE(*choice.take({"--format", "jsonl"}, i));
    EXPECT_EQ(i, 0U);
}

TEST(PublishOptions, EachBadUseIsOneLineSayingWhy) {
    struct Case {
        Words words;
        const char* says;
    };
    const Case cases[] = {
        {{"--publish"}, "--publish needs a broker and topic"},
        {{"--publish-only"}, "--publish-only needs a broker and topic"},
        {{"--publish", "mqtt://b"}, "--publish: no topic"},
        {{"--publish", "mqtt://b/t", "--publish-only", "mqtt://c/t"}, "give one broker"},
        {{"--cafile", "ca.pem"}, "--cafile is for publishing: give the broker with --publish"},
        {{"--user", "bob", "--password-file", "pw"}, "--user is for publishing"},
        {{"--publish", "mqtt://b/t", "--user="}, "--user needs a user name"},
        {{"--publish", "mqtt://b/t", "--cafile"}, "--cafile needs a file of CA certificates"},
        {{"--publish", "mqtt://al@b/t", "--user", "bob"}, "the user name is given twice"},
        {{"--publish", "mqtt://b/t", "--password-file", "pw"}, "--password-file needs a user name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const auto request = requestOf(c.words);
        ASSERT_FALSE(request.ok());
        EXPECT_NE(request.failure().words.find(c.says), std::string::npos)
            << request.failure().words;
        EXPECT_EQ(request.failure().words.find('\n'), std::string::npos);
    }
}

TEST(PublishOptions, APasswordOnTheCommandLineIsRefusedWithWhereItGoes) {
    for (const Words& words : {Words{"--password", "s3cret"}, Words{"--password=s3cret"},
                               Words{"--publish", "mqtt://bob:s3cret@b/t"}, Words{"--password"}}) {
        SCOPED_TRACE(words.back());
        const auto request = requestOf(words);
        ASSERT_FALSE(request.ok());
        const std::string& said = request.failure().words;
        EXPECT_NE(said.find("not taken on the command line"), std::string::npos) << said;
        EXPECT_NE(said.find("--password-file FILE"), std::string::npos) << said;
        EXPECT_NE(said.find("QUORIN_MQTT_PASSWORD"), std::string::npos) << said;
        EXPECT_EQ(said.find("s3cret"), std::string::npos) << said;
    }
}

class Password : public ::testing::Test {
  protected:
    PublishRequest withFile(const std::string& text) {
        watch::testing::writeFile(m_dir.file("pw"), text);
        PublishRequest request = user();
        request.passwordFile = m_dir.file("pw");
        return request;
    }
    static PublishRequest user() {
        PublishRequest request;
        request.user = "bob";
        return request;
    }
    watch::testing::TempDir m_dir;
};

TEST_F(Password, TheFilesOneLineWithoutItsNewline) {
    for (const char* text : {"s3 cret ", "s3 cret \n", "s3 cret \r\n"}) {
        const auto password = watch::readPassword(withFile(text), nullptr);
        ASSERT_TRUE(password.ok()) << password.failure().words;
        EXPECT_EQ(*password, "s3 cret ");
    }
    // The file is asked for by name: it wins over the environment.
    EXPECT_EQ(*watch::readPassword(withFile("fromfile\n"), "fromenv"), "fromfile");
}

TEST_F(Password, TheEnvironmentsWhenNoFileIsGiven) {
    EXPECT_EQ(*watch::readPassword(user(), "fromenv"), "fromenv");
    EXPECT_EQ(*watch::readPassword(user(), ""), std::nullopt);
    EXPECT_EQ(*watch::readPassword(user(), nullptr), std::nullopt);
    // No password and no user: an anonymous login.
    EXPECT_EQ(*watch::readPassword(PublishRequest{}, nullptr), std::nullopt);
}

TEST_F(Password, AFileThatHoldsNoOnePasswordIsRefusedWithoutItsText) {
    struct Case {
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {"", "is empty"},
        {"\n", "is empty"},
        {"s3cret\nsecond\n", "more than one line"},
        {"bob:$7$101$s3cretHash\nalice:$7$101$other\n", "more than one line"},
        {std::string(70000, 's'), "longer than an MQTT password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const auto password = watch::readPassword(withFile(c.text), nullptr);
        ASSERT_FALSE(password.ok());
        const std::string& said = password.failure().words;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(said.find("s3cret"), std::string::npos) << said;
        EXPECT_NE(said.find("--password-file " + m_dir.file("pw")), std::string::npos) << said;
    }
    PublishRequest missing = user();
    missing.passwordFile = m_dir.file("none");
    EXPECT_NE(watch::readPassword(missing, nullptr).failure().words.find("No such file"),
              std::string::npos);
    missing.passwordFile = m_dir.file("");
    EXPECT_NE(watch::readPassword(missing, nullptr).failure().words.find("Is a directory"),
              std::string::npos);
}

TEST_F(Password, APasswordWithoutAUserIsRefused) {
    const auto password = watch::readPassword(PublishRequest{}, "s3cret");
    ASSERT_FALSE(password.ok());
    EXPECT_NE(password.failure().words.find("QUORIN_MQTT_PASSWORD holds a password, which needs a "
                                            "user name"),
              std::string::npos)
        << password.failure().words;
    EXPECT_EQ(password.failure().words.find("s3cret"), std::string::npos);
}

}  // namespace
