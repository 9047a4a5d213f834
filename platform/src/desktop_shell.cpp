#include "platform/desktop_shell.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "platform/files.h"

extern char** environ;

namespace platform {
namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GRef = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorRef = std::unique_ptr<GError, GErrorFree>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

/// 3 when the folder that should hold the missing file is missing as well.
int MissingResult(const FoundFile& found) {
    const auto parent = std::filesystem::path(found.path).parent_path();
    return parent.empty() || IsFolder(parent.string()) ? kShellFileNotFound : kShellPathNotFound;
}

/// An executable or a script by its first bytes, whatever its permissions.
/// Only a regular file is looked into (a FIFO would never answer).
bool LooksLikeProgram(const std::string& path) {
    const auto head = ReadWholeFile(path, 4).bytes;
    return head.starts_with("#!") || head.starts_with(
                                         "\x7f"
                                         "ELF");
}

int ResultForErrno(int error) {
    switch (error) {
        case ENOENT:
            return kShellFileNotFound;
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
            return kShellPathNotFound;
        case EACCES:
        case EPERM:
        case ETXTBSY:
            return kShellAccessDenied;
        case ENOMEM:
        case EAGAIN:
        case E2BIG:
            return kShellOutOfMemory;
        case ENOEXEC:
        case EINVAL:
            return kShellBadFormat;
        default:
            return kShellFailed;
    }
}

int ResultForGError(const GError* error) {
    if (error->domain == G_SPAWN_ERROR) {
        switch (error->code) {
            case G_SPAWN_ERROR_NOENT:
                return kShellFileNotFound;
            case G_SPAWN_ERROR_CHDIR:
            case G_SPAWN_ERROR_NOTDIR:
            case G_SPAWN_ERROR_LOOP:
            case G_SPAWN_ERROR_NAMETOOLONG:
                return kShellPathNotFound;
            case G_SPAWN_ERROR_ACCES:
            case G_SPAWN_ERROR_PERM:
            case G_SPAWN_ERROR_TXTBUSY:
                return kShellAccessDenied;
            case G_SPAWN_ERROR_NOMEM:
            case G_SPAWN_ERROR_TOO_BIG:
                return kShellOutOfMemory;
            case G_SPAWN_ERROR_NOEXEC:
            case G_SPAWN_ERROR_INVAL:
                return kShellBadFormat;
            default:
                return kShellFailed;
        }
    }
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
            case G_IO_ERROR_NOT_FOUND:
                return kShellFileNotFound;
            case G_IO_ERROR_NOT_DIRECTORY:
                return kShellPathNotFound;
            case G_IO_ERROR_PERMISSION_DENIED:
                return kShellAccessDenied;
            case G_IO_ERROR_NOT_SUPPORTED:
                return kShellNoAssociation;
            default:
                return kShellFailed;
        }
    }
    return kShellFailed;
}

class SpawnSetup {
  public:
    explicit SpawnSetup(const std::string& directory) {
        posix_spawn_file_actions_init(&actions);
        if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

/// The run log's words for a program's end; empty for a clean exit.
std::string EndText(const ProgramEnd& end) {
    if (end.killed) {
        const char* name = sigabbrev_np(end.code);
        return "killed by signal " + std::to_string(end.code) +
               (name ? std::string(" (SIG") + name + ")" : std::string());
    }
    return end.code == 0 ? std::string() : "exited with status " + std::to_string(end.code);
}

}  // namespace

struct DesktopShell::Listener {
    std::mutex mutex;
    RunLog* runLog = nullptr;  // guarded by mutex; null once the shell is gone

    void Record(const std::string& name, const std::string& program, const std::string& what) {
        std::lock_guard lock(mutex);
        if (runLog) runLog->Record(RunLogLine(name, program, what));
    }
};

namespace {

/// Starts the program; its process id goes to `pid`.
int StartProgram(const std::string& path, const std::string& name, const std::string& parameters,
                 const std::string& directory, ChildReaper& reaper, pid_t& pid) {
    std::vector<std::string> arguments{name};
    if (!SplitParameters(parameters, arguments)) return kShellFailed;
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // A relative path would be taken from the new working directory.
    const auto program = std::filesystem::absolute(path).string();
    // Nothing is started that nobody would wait for.
    if (!reaper.Ready()) return kShellOutOfMemory;
    SpawnSetup setup(directory);
    const int error =
        posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    return error == 0 ? kShellSuccess : ResultForErrno(error);
}

/// The document's content type from the desktop's type database, or empty.
std::string ContentType(const std::string& path, int& result) {
    GRef<GFile> file(g_file_new_for_path(path.c_str()));
    GError* failure = nullptr;
    GRef<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                           G_FILE_QUERY_INFO_NONE, nullptr, &failure));
    if (!info) {
        result = ResultForGError(GErrorRef(failure).get());
        return {};
    }
    const char* type = g_file_info_get_content_type(info.get());
    if (!type) result = kShellNoAssociation;
    return type ? type : "";
}

/// The default application for a file's content type, or null.
GRef<GAppInfo> DefaultApplication(const std::string& path, int& result) {
    const auto type = ContentType(path, result);
    if (type.empty()) return nullptr;
    GRef<GAppInfo> app(g_app_info_get_default_for_type(type.c_str(), FALSE));
    if (!app) result = kShellNoAssociation;
    return app;
}

/// Runs in the started application just before it executes.
void EnterFolder(gpointer folder) {
    if (folder && chdir(static_cast<const char*>(folder)) != 0) _exit(127);
}

int OpenDocument(const std::string& path, const std::string& directory) {
    const auto absolute = std::filesystem::absolute(path).string();
    GRef<GFile> file(g_file_new_for_path(absolute.c_str()));
    int result = kShellFailed;
    const auto app = DefaultApplication(absolute, result);
    if (!app) return result;
    GError* failure = nullptr;
    gboolean started = FALSE;
    if (G_IS_DESKTOP_APP_INFO(app.get())) {
        // The desktop entry may name its own folder; the entry's folder wins.
        const std::unique_ptr<char, GFree> uri(g_file_get_uri(file.get()));
        GList uris{uri.get(), nullptr, nullptr};
        gpointer folder = directory.empty() ? nullptr : const_cast<char*>(directory.c_str());
        started = g_desktop_app_info_launch_uris_as_manager(
            G_DESKTOP_APP_INFO(app.get()), &uris, nullptr, G_SPAWN_SEARCH_PATH, EnterFolder, folder,
            nullptr, nullptr, &failure);
    } else {
        GList files{file.get(), nullptr, nullptr};
        started = g_app_info_launch(app.get(), &files, nullptr, &failure);
    }
    if (!started) return ResultForGError(GErrorRef(failure).get());
    return kShellSuccess;
}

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

/// Opens a document or folder with its application, or prints a document;
/// never a program.
int OpenOrPrint(ShellVerb verb, const FoundFile& found, const std::string& directory) {
    const bool open = verb == ShellVerb::Open;
    switch (found.kind) {
        case FileKind::Missing:
            return MissingResult(found);
        case FileKind::Program:
            return kShellNoAssociation;  // a program is started, never printed
        case FileKind::Folder:
            return open ? OpenDocument(found.path, directory) : kShellNoAssociation;
        case FileKind::Document:
            if (!open) return PrintDocument(found.path);
            if (LooksLikeProgram(found.path)) return kShellAccessDenied;
            return OpenDocument(found.path, directory);
    }
    return kShellFailed;
}

}  // namespace

bool SplitParameters(const std::string& parameters, std::vector<std::string>& arguments) {
    // The shell's quoting without anything else: blanks separate words;
    // '...' is literal; "..." is literal but for \" \\ \$ \` and \newline;
    // a backslash outside quotes takes the next character as it is (one at the
    // very end stays). Nothing
    // is expanded, and "#" is an ordinary character (a shell's comment would
    // silently drop the rest of the parameters).
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const char c = parameters[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) arguments.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\\') {
            if (++i == parameters.size()) {
                word += c;  // a backslash at the very end stays as it is
                break;
            }
            if (parameters[i] != '\n') word += parameters[i];
        } else if (c == '\'') {
            const auto close = parameters.find('\'', i + 1);
            if (close == std::string::npos) return false;
            word.append(parameters, i + 1, close - i - 1);
            i = close;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i == parameters.size()) return false;
                const char d = parameters[i];
                if (d == '"') break;
                if (d == '\\' && i + 1 < parameters.size() &&
                    std::string_view("\"\\$`\n").find(parameters[i + 1]) !=
                        std::string_view::npos) {
                    if (parameters[++i] != '\n') word += parameters[i];
                } else {
                    word += d;
                }
            }
        } else {
            word += c;
        }
    }
    if (inWord) arguments.push_back(std::move(word));
    return true;
}

DesktopShell::DesktopShell(RunLog* runLog, ChildReaper* reaper)
    : m_listener(std::make_shared<Listener>()),
      m_reaper(reaper ? *reaper : ChildReaper::Instance()) {
    m_listener->runLog = runLog;
}

DesktopShell::~DesktopShell() {
    std::lock_guard lock(m_listener->mutex);
    m_listener->runLog = nullptr;
}

int DesktopShell::Execute(WindowHandle /*owner*/, ShellVerb verb, const std::string& file,
                          const std::string& parameters, const std::string& directory,
                          int /*showCommand*/) {
    const auto name = std::exchange(m_nextName, {});
    if (!directory.empty() && !IsFolder(directory)) return kShellPathNotFound;
    const auto found = FindFile(file, directory);
    const int result = verb == ShellVerb::Open && found.kind == FileKind::Program
                           ? Start(found.path, file, parameters, directory, name)
                           : OpenOrPrint(verb, found, directory);
    if (result > 32 && found.kind != FileKind::Program) m_listener->Record(name, file, "started");
    return result;
}

int DesktopShell::Start(const std::string& path, const std::string& file,
                        const std::string& parameters, const std::string& directory,
                        const std::string& name) {
    pid_t pid = 0;
    const int result = StartProgram(path, file, parameters, directory, m_reaper, pid);
    if (result <= 32) return result;
    // Recorded before the reaper may tell how it ended.
    m_listener->Record(name, file, "started");
    m_reaper.Watch(pid, [listener = m_listener, name, file](const ProgramEnd& end) {
        if (const auto text = EndText(end); !text.empty()) listener->Record(name, file, text);
    });
    return result;
}

int DesktopShell::FindExecutable(const std::string& file, const std::string& directory,
                                 std::string& program) {
    const auto found = FindFile(file, directory);
    switch (found.kind) {
        case FileKind::Missing:
            return MissingResult(found);
        case FileKind::Program:
            program = std::filesystem::absolute(found.path).string();
            return kShellSuccess;
        case FileKind::Document:
            if (LooksLikeProgram(found.path)) return kShellAccessDenied;
            break;
        case FileKind::Folder:
            break;
    }
    int result = kShellFailed;
    const auto app = DefaultApplication(found.path, result);
    if (!app) return result;
    // The executable GIO gives may still hold the quotes of the desktop
    // entry's command; its first word is the program.
    std::vector<std::string> words;
    const char* command = g_app_info_get_commandline(app.get());
    if (!command || !SplitParameters(command, words) || words.empty()) return kShellFileNotFound;
    const std::unique_ptr<char, GFree> path(g_find_program_in_path(words.front().c_str()));
    if (!path) return kShellFileNotFound;
    program = path.get();
    return kShellSuccess;
}

}  // namespace platform
