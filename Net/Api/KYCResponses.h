#pragma once

#include <cstdint>
#include <string>

#include "Net/Api/Response.h"

// The identity-check replies of the game backend.

// An optional identity check the backend offers, with its reward.
struct KYCOptionalInfoData {
    std::string token;
    std::string kyc_level;
    int32_t status = 0;
    int32_t need_kyc = 0;
    int32_t reward_bonus = 0;
    int32_t kyc_type = 0;
    int32_t kyc_source = 0;
    bool is_artificial = false;
    int32_t kyc_trigger_source = 0;
    int32_t real_certification = 0;
    int32_t need_certification = 0;
    // A field left out of this list is neither read nor written; the order here is the order of
    // writing.
    JSON_MEMBERS(token, kyc_level, status, need_kyc, reward_bonus, kyc_type, kyc_source,
                 is_artificial, kyc_trigger_source, real_certification, need_certification)
};

// A token for the identity-check provider.
struct KYCTokenResponse : Response {
    struct Data {
        int32_t status = 0;
        std::string token;
        JSON_MEMBERS(status, token)
    };
    Data data;
    JSON_RESPONSE(Response, data)
};

// The check's end as the backend recorded it.
struct KYCCompleteResponse : Response {
    struct Data {
        int32_t status = 0;
        int32_t kyc_status = 0;
        JSON_MEMBERS(status, kyc_status)
    };
    Data data;
    JSON_RESPONSE(Response, data)
};

// Whether an optional check is offered now, and what it pays.
struct KYCOptionalInfoResponse : Response {
    struct Data {
        std::string token;
        std::string kyc_level;
        int32_t status = 0;
        int32_t need_kyc = 0;
        int32_t reward_bonus = 0;
        int32_t kyc_type = 0;
        int32_t kyc_source = 0;
        bool is_artificial = false;
        // Unlisted keys such as kyc_trigger_source, which KYCOptionalInfoData does map, are
        // skipped when this reply is read.
        JSON_MEMBERS(token, kyc_level, status, need_kyc, reward_bonus, kyc_type, kyc_source,
                     is_artificial)
    };
    Data data;
    JSON_RESPONSE(Response, data)
};

// The reward credited for a finished optional check.
struct KYCOptionalGetRewardResponse : Response {
    struct Data {
        int32_t status = 0;
        int32_t reward_bonus = 0;
        JSON_MEMBERS(status, reward_bonus)
    };
    Data data;
    JSON_RESPONSE(Response, data)
};

// The level the player's identity check stands at.
struct KYCStatusResponse : Response {
    struct Data {
        int32_t status = 0;
        std::string kyc_level;
        JSON_MEMBERS(status, kyc_level)
    };
    Data data;
    JSON_RESPONSE(Response, data)
};
