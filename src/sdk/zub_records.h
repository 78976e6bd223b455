/*
 * Holds plain data records and the builders that make two of them. A builder gathers values in a
 * private record through setters that return the builder itself, so calls can be chained, and
 * builder() ends the chain by handing out a completed copy. ToJson on that copy then gives the
 * form to send. Setters may come in any order, and a repeated setter replaces the earlier value.
 */
#pragma once
// Records of the second SDK: ad results, payment parameters and the role
// record sent after log-in, with their wire forms.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace game {

// One ad event: which ad it concerns, its kind and its status. It starts as an unknown kind, with
// a status of 0 that matches none of the listed statuses.
struct AdParams {
    // Ad kinds.
    static constexpr int AD_TYPE_UNKNOW = 0, AD_TYPE_SPLASH = 1, AD_TYPE_BANNER = 2,
                         AD_TYPE_INTERSTITIAL = 3, AD_TYPE_VIDEO = 4, AD_TYPE_NATIVEBIG = 5,
                         AD_TYPE_FLOAT_ICON = 6, AD_TYPE_NATIVE_LUCENCY = 7;
    // Statuses.
    static constexpr int AD_LOAD_SUCCESS = 501, AD_LOAD_FAILED = 502, AD_SHOW_SUCCESS = 504,
                         AD_SHOW_FAILED = 505, AD_CLICK = 506, AD_CLOSE = 507;

    std::string platform;
    std::string adCode;
    std::string adSource;
    int adType = AD_TYPE_UNKNOW;
    int adStatus = 0;
    std::string error;
};

// The parameters of one purchase. A default record has zero numbers and empty texts; the
// placeholders come from ZUBPayParamsBuilder, not from here.
struct ZUBPayParams {
    std::string productId, productName, productDesc;
    int price = 0;
    std::string extension;
    int buyNum = 0, coinNum = 0;
    // Server and role ids are texts here, and the role level below is a number. ZUBUserExtraData
    // has the server id as a number and the level as a text, so values need converting between the
    // two records.
    std::string serverId, serverName, roleId, roleName;
    int roleLevel = 0;
    std::string vip, orderId;

    // Writes empty and zero fields too, so the set of keys is the same for each record.
    nlohmann::ordered_json ToJson() const;
};

// Covers the product, price, extension and order id only. There are no setters for the role,
// server, buyNum or coinNum fields: the last two and roleLevel stay 0 in a built record.
class ZUBPayParamsBuilder {
  public:
    ZUBPayParamsBuilder& price(int v) {
        p_.price = v;
        return *this;
    }
    ZUBPayParamsBuilder& productId(std::string v) {
        p_.productId = std::move(v);
        return *this;
    }
    ZUBPayParamsBuilder& productName(std::string v) {
        p_.productName = std::move(v);
        return *this;
    }
    ZUBPayParamsBuilder& productDesc(std::string v) {
        p_.productDesc = std::move(v);
        return *this;
    }
    ZUBPayParamsBuilder& extension(std::string v) {
        p_.extension = std::move(v);
        return *this;
    }
    ZUBPayParamsBuilder& orderId(std::string v) {
        p_.orderId = std::move(v);
        return *this;
    }
    // Fills the empty role texts with placeholders (a single game has no role).
    ZUBPayParams builder() const;

  private:
    ZUBPayParams p_;
};

// Describes the player's role, server and party. Apart from the numbers and the two times, the
// values are texts, including roleLevel and power.
struct ZUBUserExtraData {
    int dataType = 0;
    std::string roleID, roleName, roleLevel;
    int serverID = 0;
    std::string serverName;
    int moneyNum = 0;
    // 64 bits are needed: milliseconds since 1970 are far beyond the range of a 32-bit int. Zero
    // marks a time that builder() has to fill in.
    int64_t roleCreateTime = 0, roleLevelUpTime = 0;
    std::string vip;
    int roleGender = 0;
    std::string professionID, professionName, power, partyID, partyName;

    nlohmann::ordered_json ToJson() const;
};

// Has a setter for each field of the record. The role id, name and level and the server name get
// no placeholder, so they stay empty unless set.
class ZUBUserExtraDataBuilder {
  public:
    ZUBUserExtraDataBuilder& dataType(int v) {
        d_.dataType = v;
        return *this;
    }
    ZUBUserExtraDataBuilder& roleID(std::string v) {
        d_.roleID = std::move(v);
        return *this;
    }
    ZUBUserExtraDataBuilder& roleName(std::string v) {
        d_.roleName = std::move(v);
        return *this;
    }
    ZUBUserExtraDataBuilder& roleLevel(std::string v) {
        d_.roleLevel = std::move(v);
        return *this;
    }
    ZUBUserExtraDataBuilder& serverID(int v) {
        d_.serverID = v;
        return *this;
    }
    ZUBUserExtraDataBuilder& serverName(std::string v) {
        d_.serverName = std::move(v);
        return *this;
    }
    ZUBUserExtraDataBuilder& moneyNum(int v) {
        d_.moneyNum = v;
        return *this;
    }
    ZUBUserExtraDataBuilder& roleCreateTime(int64_t v) {
        d_.roleCreateTime = v;
        return *this;
    }
    ZUBUserExtraDataBuilder& roleLevelUpTime(int64_t v) {
        d_.roleLevelUpTime = v;
        return *this;
    }
    ZUBUserExtraDataBuilder& vip(std::string v) {
        d_.vip = std::move(v);
        return *this;
    }
    ZUBUserExtraDataBuilder& roleGender(int v) {
        d_.roleGender = v;
        return *this;
    }
    ZUBUserExtraDataBuilder& professionID(std::string v) {
        d_.professionID = std::move(v);
        return *this;
    }
    ZUBUserExtraDataBuilder& professionName(std::string v) {
        d_.professionName = std::move(v);
        return *this;
    }
    ZUBUserExtraDataBuilder& power(std::string v) {
        d_.power = std::move(v);
        return *this;
    }
    ZUBUserExtraDataBuilder& partyID(std::string v) {
        d_.partyID = std::move(v);
        return *this;
    }
    ZUBUserExtraDataBuilder& partyName(std::string v) {
        d_.partyName = std::move(v);
        return *this;
    }
    // Zero times become the local time in milliseconds since 1970-01-01; an
    // empty vip "0"; empty profession, power and party texts "1".
    ZUBUserExtraData builder() const;

  private:
    ZUBUserExtraData d_;
};

}  // namespace game
