// The link rule and the hand-over to the platform's opener.
#include "launcher/scenario_links.h"

#include <filesystem>
#include <system_error>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/utilities.h"
#include "platform/link_opener.h"

namespace {

// Decides what a scenario's link may open and passes it to the platform. link_open_target yields a
// web address as written, the absolute path of an existing document, or an empty string for a
// refusal, which open_scenario_link turns into false.
bool is_web_address(std::string const &folded) {
    return starts_with(folded, "http://") || starts_with(folded, "https://");
}

bool is_document_name(std::string const &folded) {
    for (char const *suffix : {".html", ".htm", ".pdf", ".txt"}) {
        if (ends_with(folded, suffix)) {
            return true;
        }
    }
    return false;
}

std::string document_path(std::string const &target) {
    auto const found = resolve_file_path(target, path_origin::content);
    if (found.empty()) {
        return {};
    }
    std::error_code error;
    // A directory named like "notes.txt" is refused here; with the error code a failed check does
    // not throw.
    if (!std::filesystem::is_regular_file(found, error)) {
        return {};
    }
    auto const absolute = std::filesystem::absolute(found, error);
    return error ? std::string{} : absolute.lexically_normal().string();
}

} // namespace

namespace ui {

std::string link_open_target(std::string const &target) {
    // Folded for the tests only; the target keeps its spelling, since paths can depend on case.
    auto const folded = to_lower_copy(target);
    std::string opened;
    if (is_web_address(folded)) {
        opened = target;
    } else if (is_document_name(folded)) {
        opened = document_path(target);
    }
    // Covers both an unknown kind of link and a document that was not found.
    if (opened.empty()) {
        report_error("Bad scenario: link target refused \"" + target + "\"", log_types::file);
    }
    return opened;
}

bool open_scenario_link(std::string const &target) {
    auto const opened = link_open_target(target);
    return !opened.empty() && open_link(opened);
}

} // namespace ui
