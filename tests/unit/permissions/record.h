// The committed expected records of the permission data, and the program's own data written in
// the same form, so that a test compares every name of every list and not a count of them.
//
// The records live in expected/ beside this file. They were written once from the permission
// tables and reviewed by hand; a change to the catalogue or the capability is a change to them.
#pragma once

#include "shell/acl.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace permission_record {

using Json = nlohmann::json;

inline Json read(const std::string& name) {
    const std::string path = std::string(PERMISSION_RECORDS) + "/" + name;
    std::ifstream in(path);
    if (!in) {
        ADD_FAILURE() << "cannot open " << path;
        return Json();
    }
    return Json::parse(in);
}

// Fields that no record holds are written only when present, so that an entry that gains one
// differs from its record.
inline Json of(const shell::acl::PermissionEntry& entry) {
    Json out{{"allowed", entry.commands_allowed}, {"denied", entry.commands_denied}};
    if (entry.scope_allowed) {
        out["scope_allowed"] = *entry.scope_allowed;
    }
    if (entry.scope_denied) {
        out["scope_denied"] = *entry.scope_denied;
    }
    if (entry.note) {
        out["note"] = *entry.note;
    }
    if (entry.bytes) {
        out["bytes"] = *entry.bytes;
    }
    if (entry.number) {
        out["number"] = *entry.number;
    }
    return out;
}

inline Json of(const shell::acl::Catalogue& catalogue) {
    Json out = Json::object();
    for (const auto& [service, manifest] : catalogue) {
        Json m{{"permissions", Json::object()}, {"sets", Json::object()}};
        if (manifest.default_set) {
            m["default"] = manifest.default_set->members;
        }
        for (const auto& [id, entry] : manifest.permissions) {
            m["permissions"][id] = of(entry);
        }
        for (const auto& [id, set] : manifest.sets) {
            m["sets"][id] = set.members;
        }
        if (manifest.attachment) {
            m["attachment"] = *manifest.attachment;
        }
        out[service] = std::move(m);
    }
    return out;
}

inline Json of(const std::vector<shell::acl::Pattern>& patterns) {
    Json out = Json::array();
    for (const auto& pattern : patterns) {
        out.push_back(pattern.source());
    }
    return out;
}

inline Json of(const shell::acl::CommandTable& table) {
    Json out = Json::object();
    for (const auto& [key, entries] : table) {
        Json list = Json::array();
        for (const auto& entry : entries) {
            Json e{{"context", entry.context.local ? "local" : "remote"},
                   {"windows", of(entry.windows)},
                   {"webviews", of(entry.webviews)}};
            if (entry.context.url) {
                e["url"] = entry.context.url->source();
            }
            if (entry.scope_id) {
                e["scope"] = *entry.scope_id;
            }
            list.push_back(std::move(e));
        }
        out[key] = std::move(list);
    }
    return out;
}

inline Json of(const shell::acl::ScopeRecord& record) {
    return Json{{"allow", record.allow}, {"deny", record.deny}};
}

inline Json of(const shell::acl::Resolved& resolved) {
    Json command_scope = Json::object();
    for (const auto& [id, record] : resolved.command_scope) {
        command_scope[std::to_string(id)] = of(record);
    }
    Json global_scope = Json::object();
    for (const auto& [service, record] : resolved.global_scope) {
        global_scope[service] = of(record);
    }
    return Json{{"allowed", of(resolved.allowed)},
                {"denied", of(resolved.denied)},
                {"command_scope", std::move(command_scope)},
                {"global_scope", std::move(global_scope)},
                {"app_command_check", resolved.app_command_check}};
}

// Walks both values together and reports each object key that one side lacks and each value
// that differs, by its path ("fs/permissions/read-all"), so that one misspelt name gives one
// failure that names it. Lists are compared whole: their order is part of the data.
inline void expect_matches(const Json& actual, const Json& expected, const std::string& path = "") {
    if (!actual.is_object() || !expected.is_object()) {
        EXPECT_EQ(actual, expected) << "at " << path;
        return;
    }
    for (const auto& [key, value] : expected.items()) {
        if (!actual.contains(key)) {
            ADD_FAILURE() << "missing " << path << "/" << key;
        }
    }
    for (const auto& [key, value] : actual.items()) {
        const auto found = expected.find(key);
        if (found == expected.end()) {
            ADD_FAILURE() << "not in the record: " << path << "/" << key;
            continue;
        }
        expect_matches(value, *found, path + "/" + key);
    }
}

} // namespace permission_record
