// Documents printed on the print service's default queue (CUPS).

#include <cups/cups.h>
#include <gio/gio.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "glib_refs.h"
#include "platform/shell.h"
#include "shell_parts.h"

namespace platform::shell_parts {
namespace {

/// How long the print service may stay silent before a print fails. libcups
/// alone waits a minute, on the program's one thread, for a service that
/// accepts the connection but never answers.
constexpr int kPrintServiceWaitMs = 4000;

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

/// A connection to the print service (CUPS_SERVER or the default) whose every
/// wait, the connect included, gives up after kPrintServiceWaitMs.
Connection ConnectPrintService() {
    Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                 kPrintServiceWaitMs, nullptr));
    if (http)
        httpSetTimeout(
            http.get(), kPrintServiceWaitMs / 1000.0, [](http_t*, void*) { return 0; }, nullptr);
    return http;
}

/// The format in which `dest` takes a document of `type`: the type itself
/// when the queue lists it, else a listed type it derives from (C source goes
/// as text/plain). Empty when the queue lists none: the service would take
/// the job as raw bytes and print nothing useful.
std::string PrintFormat(http_t* http, cups_dest_t* dest, const std::string& type, int& result) {
    cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
    if (!info) {
        result = kShellFailed;
        return {};
    }
    ipp_attribute_t* formats = cupsFindDestSupported(http, dest, info, "document-format");
    const std::unique_ptr<char, GFree> mime(g_content_type_get_mime_type(type.c_str()));
    std::string format;
    for (int i = 0; formats && i < ippGetCount(formats); ++i) {
        const std::string listed = ippGetString(formats, i, nullptr);
        if (listed == "application/octet-stream") continue;
        if ((mime && listed == mime.get()) || listed == type) {
            format = listed;
            break;
        }
        if (format.empty() && g_content_type_is_a(type.c_str(), listed.c_str())) format = listed;
    }
    cupsFreeDestInfo(info);
    result = kShellNoAssociation;
    return format;
}

}  // namespace

int PrintDocument(const std::string& path) {
    if (access(path.c_str(), R_OK) != 0) return kShellAccessDenied;
    int result = kShellFailed;
    const auto type = ContentType(path, result);
    if (type.empty()) return result;
    const auto http = ConnectPrintService();
    if (!http) return kShellFailed;
    // Looked up first: printing to a queue that is not there fails without a
    // useful reason.
    const std::unique_ptr<cups_dest_t, void (*)(cups_dest_t*)> dest(
        cupsGetNamedDest(http.get(), nullptr, nullptr),
        [](cups_dest_t* d) { cupsFreeDests(1, d); });
    if (!dest) return kShellFailed;
    const auto format = PrintFormat(http.get(), dest.get(), type, result);
    if (format.empty()) return result;
    cups_option_t* options = nullptr;
    int count = 0;
    for (int i = 0; i < dest->num_options; ++i)
        count = cupsAddOption(dest->options[i].name, dest->options[i].value, count, &options);
    count = cupsAddOption("document-format", format.c_str(), count, &options);
    const auto title = std::filesystem::path(path).filename().string();
    const int job =
        cupsPrintFile2(http.get(), dest->name, path.c_str(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    if (job > 0) return kShellSuccess;
    return cupsLastError() == IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED ? kShellNoAssociation
                                                                             : kShellFailed;
}

}  // namespace platform::shell_parts
