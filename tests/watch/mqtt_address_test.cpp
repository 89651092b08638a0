// SPDX-License-Identifier: MIT
// The broker's address: what each accepted form sets, and one clause of refusal for each bad one,
// a password never among what the refusal repeats.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "watch/mqtt_address.h"

namespace {

using watch::parseMqttAddress;

struct Accepted {
    const char* url;
    bool tls;
    const char* host;
    std::uint16_t port;  // with the default filled in
    const char* topic;
    std::optional<std::string> user;
};

const Accepted kAccepted[] = {
    {"mqtt://broker.lab/bench1", false, "broker.lab", 1883, "bench1", {}},
    {"MQTT://Broker-2:1884/lab/bench/3", false, "Broker-2", 1884, "lab/bench/3", {}},
    {"mqtts://broker.lab/bench1", true, "broker.lab", 8883, "bench1", {}},
    {"mqtt://127.0.0.1:65535/a b", false, "127.0.0.1", 65535, "a b", {}},
    {"mqtt://[::1]:1/t", false, "::1", 1, "t", {}},
    {"mqtt://[fe80::1%eth0]/t", false, "fe80::1%eth0", 1883, "t", {}},
    {"mqtt://alice@broker/t", false, "broker", 1883, "t", "alice"},
    {"mqtt://a@b@broker/t", false, "broker", 1883, "t", "a@b"},
    {"mqtt://broker/caf\xc3\xa9/", false, "broker", 1883, "caf\xc3\xa9/", {}},
};

TEST(MqttAddress, EachFormSetsHostPortTopicAndUser) {
    for (const Accepted& c : kAccepted) {
        SCOPED_TRACE(c.url);
        const base::Result<watch::MqttAddress> address = parseMqttAddress(c.url);
        ASSERT_TRUE(address.ok()) << address.failure().words;
        EXPECT_EQ(address->tls, c.tls);
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->portOr(c.tls), c.port);
        EXPECT_EQ(address->topic, c.topic);
        EXPECT_EQ(address->user, c.user);
    }
    // TLS asked for otherwise (--cafile) moves the default port only.
    EXPECT_EQ(parseMqttAddress("mqtt://b/t")->portOr(true), 8883);
    EXPECT_EQ(parseMqttAddress("mqtt://b:1883/t")->portOr(true), 1883);
}

struct Refused {
    const char* url;
    const char* words;  // found in the refusal
};

const Refused kRefused[] = {
    {"tcp://broker/t", "mqtt://HOST[:PORT]/TOPIC"},
    {"broker/t", "mqtt://HOST[:PORT]/TOPIC"},
    {"mqtt://broker", "no topic"},
    {"mqtt://broker/", "empty topic"},
    {"mqtt:///t", "no host"},
    {"mqtt://:1883/t", "no host"},
    {"mqtt://bro ker/t", "'bro ker' is no host name"},
    {"mqtt://broker:0/t", "1 to 65535, not '0'"},
    {"mqtt://broker:65536/t", "1 to 65535, not '65536'"},
    {"mqtt://broker:/t", "1 to 65535, not ''"},
    {"mqtt://broker:x1/t", "1 to 65535, not 'x1'"},
    {"mqtt://[::1/t", "without its ']'"},
    {"mqtt://[::1]1883/t", "only ':PORT'"},
    {"mqtt://[]/t", "is no IPv6 address"},
    {"mqtt://[g::1]/t", "is no IPv6 address"},
    {"mqtt://@broker/t", "empty user name"},
    {"mqtt://broker/lab/+/state", "wildcards"},
    {"mqtt://broker/lab/#", "wildcards"},
    {"mqtt://broker/$SYS/x", "'$' are the broker's own"},
    {"mqtt://broker/a\x01z", "control character"},
    {"mqtt://broker/a\xffz", "not UTF-8"},
    {"mqtt://us\x1br@broker/t", "control character"},
};

TEST(MqttAddress, EachBadOneIsRefusedSayingWhy) {
    for (const Refused& c : kRefused) {
        SCOPED_TRACE(c.url);
        const base::Result<watch::MqttAddress> address = parseMqttAddress(c.url);
        ASSERT_FALSE(address.ok());
        EXPECT_NE(address.failure().words.find(c.words), std::string::npos)
            << address.failure().words;
    }
}

TEST(MqttAddress, APasswordIsRefusedWithWhereItGoesAndNotRepeated) {
    for (const char* url : {"mqtt://alice:s3cret@broker/t", "mqtt://alice:@broker/t",
                            "mqtts://:s3cret@broker:8883/t"}) {
        SCOPED_TRACE(url);
        const base::Result<watch::MqttAddress> address = parseMqttAddress(url);
        ASSERT_FALSE(address.ok());
        const std::string& words = address.failure().words;
        EXPECT_NE(words.find("--password-file FILE"), std::string::npos) << words;
        EXPECT_NE(words.find("QUORIN_MQTT_PASSWORD"), std::string::npos) << words;
        EXPECT_EQ(words.find("s3cret"), std::string::npos) << words;
    }
}

TEST(MqttAddress, HostAndPortBracketsIpv6) {
    EXPECT_EQ(watch::hostAndPort("broker", 1883), "broker:1883");
    EXPECT_EQ(watch::hostAndPort("::1", 8883), "[::1]:8883");
}

}  // namespace
