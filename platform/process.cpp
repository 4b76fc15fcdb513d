/*
 * Asks the kernel about processes and starts programs through POSIX calls. runProcess forks,
 * collects the child's stdout and stderr over two pipes until both close, then reaps it for an
 * exit code or a signal. replaceProcess turns the calling process itself into the program, so it
 * returns only on failure, with the error text. In runProcess a failed pipe, fork or wait throws
 * with errno, while a failure in the child before the program starts shows only as exit code 127.
 */
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <map>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qvt {

int32_t currentProcessId() { return static_cast<int32_t>(::getpid()); }

bool isProcessAlive(int32_t id) {
    // kill reads 0 and negative ids as process groups, so they must not reach it.
    if (id <= 0) return false;
    // Signal 0 delivers nothing and only checks the target; EPERM means the process exists but may
    // not be signalled.
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

}  // namespace qvt

namespace qvt::platform {
namespace {

[[noreturn]] void throwErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() {
        // Close-on-exec drops these descriptors in the started program; the copies dup2 makes on 1
        // and 2 do not inherit the flag.
        if (::pipe2(fds, O_CLOEXEC) != 0) throwErrno("pipe2");
    }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    void closeEnd(int end) {
        if (fds[end] >= 0) ::close(fds[end]);
        // The -1 lets the destructor run after an early closeEnd without closing a reused
        // descriptor.
        fds[end] = -1;
    }
};

}  // namespace

std::filesystem::path executablePath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::string replaceProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments) {
    std::vector<char*> argp;
    for (const std::string& argument : arguments) argp.push_back(const_cast<char*>(argument.c_str()));
    argp.push_back(nullptr);
    ::execv(executable.c_str(), argp.data());
    return std::system_category().message(errno);
}

ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::optional<std::string>>>& environment,
                         const std::filesystem::path& folder) {
    if (argv.empty()) throw std::system_error(std::make_error_code(std::errc::invalid_argument), "runProcess");

    // Everything the child needs is built before the fork: after it only async-signal-safe
    // calls are allowed.
    std::map<std::string, std::string> variables;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const size_t eq = entry.find('=');
        // Splits at the first '=': "A=b=c" gives A the value "b=c".
        if (eq != std::string::npos) variables[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : environment) {
        if (value) {
            variables[name] = *value;
        } else {
            // An override without a value removes the inherited variable.
            variables.erase(name);
        }
    }
    std::vector<std::string> envText;
    envText.reserve(variables.size());
    for (const auto& [name, value] : variables) envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : envText) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& arg : args) argp.push_back(arg.data());
    argp.push_back(nullptr);
    const std::string folderText = folder.string();

    Pipe out, err;
    const pid_t pid = ::fork();
    if (pid < 0) throwErrno("fork");
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(out.fds[1], 1) < 0 || ::dup2(err.fds[1], 2) < 0) _exit(127);
        // Runs before execve, so a relative argv[0] containing a slash is resolved from this
        // folder.
        if (!folderText.empty() && ::chdir(folderText.c_str()) != 0) _exit(127);
        ::execve(argp[0], argp.data(), envp.data());
        // _exit skips the exit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    // While the parent held a write end, read would never report end of file and the loop below
    // would not finish.
    out.closeEnd(1);
    err.closeEnd(1);

    ProcessResult result;
    pollfd fds[2] = {{out.fds[0], POLLIN, 0}, {err.fds[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    char buffer[65536];
    // Both pipes are drained together: reading one to its end first could deadlock with a child
    // blocked on the other, full one.
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // poll ignores entries with a negative descriptor; Pipe still owns and closes the
                // real one.
                fds[i].fd = -1;
                --open;
            }
        }
    }

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throwErrno("waitpid");
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

}  // namespace qvt::platform
