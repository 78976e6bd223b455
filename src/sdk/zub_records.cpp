/*
 * Fills the gaps in payment and role records and turns the records into JSON. A builder copies the
 * record it has gathered, puts placeholders into certain empty or zero fields and returns the
 * copy. ToJson adds no defaults of its own, so a record made without a builder is written with its
 * gaps.
 */
#include "sdk/zub_records.h"

#include "engine/datetime.h"

namespace game {
namespace {

// Counts from the local clock, not UTC: on a device at UTC+8 the result is 28,800,000 ms greater
// than the UTC count. The integer division drops any part of a millisecond.
int64_t LocalMillisSince1970() {
    return (engine::DateTime::Now().Ticks() - engine::DateTime::UnixEpochTicks) /
           engine::TimeSpan::TicksPerMillisecond;
}

void Default(std::string& field, const char* value) {
    if (field.empty()) field = value;
}

}  // namespace

// ordered_json keeps the keys in the order written here, where plain nlohmann::json would sort
// them by name.
nlohmann::ordered_json ZUBPayParams::ToJson() const {
    return {{"productId", productId},
            {"productName", productName},
            {"productDesc", productDesc},
            {"price", price},
            {"extension", extension},
            {"buyNum", buyNum},
            {"coinNum", coinNum},
            {"serverId", serverId},
            {"serverName", serverName},
            {"roleId", roleId},
            {"roleName", roleName},
            {"roleLevel", roleLevel},
            {"vip", vip},
            {"orderId", orderId}};
}

ZUBPayParams ZUBPayParamsBuilder::builder() const {
    // Works on a copy, so the builder itself stays unchanged and can be used again. The class has
    // no setters for the five fields below, so a built record has these placeholders each time.
    ZUBPayParams p = p_;
    Default(p.serverId, "1");
    Default(p.serverName, "1");
    Default(p.roleId, "1");
    Default(p.roleName, "1");
    Default(p.vip, "0");
    return p;
}

// The keys here end in "ID" (roleID, serverID), while the payment record writes roleId and
// serverId; the two spellings are not interchangeable.
nlohmann::ordered_json ZUBUserExtraData::ToJson() const {
    return {{"dataType", dataType},
            {"roleID", roleID},
            {"roleName", roleName},
            {"roleLevel", roleLevel},
            {"serverID", serverID},
            {"serverName", serverName},
            {"moneyNum", moneyNum},
            {"roleCreateTime", roleCreateTime},
            {"roleLevelUpTime", roleLevelUpTime},
            {"vip", vip},
            {"roleGender", roleGender},
            {"professionID", professionID},
            {"professionName", professionName},
            {"power", power},
            {"partyID", partyID},
            {"partyName", partyName}};
}

ZUBUserExtraData ZUBUserExtraDataBuilder::builder() const {
    ZUBUserExtraData d = d_;
    // Zero stands for "not set", so passing 0 to the setter also gives the current time. A time
    // set by the caller is kept.
    if (d.roleCreateTime == 0) d.roleCreateTime = LocalMillisSince1970();
    if (d.roleLevelUpTime == 0) d.roleLevelUpTime = LocalMillisSince1970();
    Default(d.vip, "0");
    Default(d.professionID, "1");
    Default(d.professionName, "1");
    Default(d.power, "1");
    Default(d.partyID, "1");
    Default(d.partyName, "1");
    return d;
}

}  // namespace game
