#include "support/Xvfb.h"

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quarnel::test {

namespace {
pid_t gXvfb = 0;
pid_t gOpenbox = 0;

// Runs a program and gives what it wrote to standard output.
std::string Output(std::vector<std::string> args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buf[4096];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<std::size_t>(n));
        waitpid(pid, nullptr, 0);
    }
    close(fds[0]);
    return out;
}

// Starts a server of the tests with no standard stream of this process (a crashed test must not leave
// one holding the pipe that the test runner reads to its end) and ends it when this process ends.
// keepFd stays open in the child.
pid_t SpawnTiedToThisProcess(std::vector<std::string> args, int keepFd) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Only async-signal-safe calls from here to exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
    execvp(argv[0], argv.data());
    _exit(127);
}
}  // namespace

// The number is chosen by the server itself: choosing it here races with the other test programs that
// start their own displays at the same time.
bool StartXvfb() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd,  "-nolisten",
                                     "tcp",  "-screen",    "0", "1280x1024x24"};
    const pid_t pid = SpawnTiedToThisProcess(args, fds[1]);
    close(fds[1]);
    if (pid <= 0) {
        close(fds[0]);
        return false;
    }
    // The number arrives once the server accepts connections; end of file means it failed.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty() || waitpid(pid, nullptr, WNOHANG) != 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return false;
    }
    gXvfb = pid;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

std::string SessionOpenboxConfig() {
    return std::string(QUARNEL_SOURCE_TREE) + "/packaging/session/openbox-rc.xml";
}

bool StartOpenbox(const std::string& rcFile) {
    if (gXvfb <= 0) return false;
    std::vector<std::string> args = {"openbox", "--config-file",
                                     rcFile.empty() ? SessionOpenboxConfig() : rcFile, "--startup",
                                     "/bin/true"};
    const pid_t pid = SpawnTiedToThisProcess(args, -1);
    if (pid <= 0) return false;
    gOpenbox = pid;
    // It manages the screen once it has named itself on the root window.
    for (int i = 0; i < 100; ++i) {
        if (Output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos)
            return true;
        if (waitpid(pid, nullptr, WNOHANG) == pid) break;
        usleep(100000);
    }
    gOpenbox = 0;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return false;
}

std::string WindowProperty(unsigned long window, const std::string& property) {
    return Output({"xprop", "-id", std::to_string(window), property});
}

int FrameButtons(unsigned long window) {
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c(xcb_connect(nullptr, nullptr),
                                                                     xcb_disconnect);
    if (xcb_connection_has_error(c.get())) return -1;
    auto children = [&](xcb_window_t w, xcb_window_t* parent) {
        std::vector<xcb_window_t> out;
        std::unique_ptr<xcb_query_tree_reply_t, void (*)(void*)> r(
            xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), w), nullptr), std::free);
        if (!r) return out;
        if (parent) *parent = r->parent;
        const xcb_window_t* kids = xcb_query_tree_children(r.get());
        out.assign(kids, kids + xcb_query_tree_children_length(r.get()));
        if (parent && r->parent == r->root) *parent = 0;
        return out;
    };
    // The frame is the client's ancestor just below the root.
    xcb_window_t frame = 0;
    for (xcb_window_t w = static_cast<xcb_window_t>(window), up = 0;; w = up) {
        children(w, &up);
        if (up == 0) break;
        frame = up;
    }
    if (frame == 0) return -1;
    int buttons = 0;
    std::deque<xcb_window_t> todo{frame};
    while (!todo.empty()) {
        const xcb_window_t w = todo.front();
        todo.pop_front();
        for (xcb_window_t k : children(w, nullptr)) {
            if (k == window) continue;
            std::unique_ptr<xcb_get_window_attributes_reply_t, void (*)(void*)> a(
                xcb_get_window_attributes_reply(c.get(), xcb_get_window_attributes(c.get(), k), nullptr),
                std::free);
            if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE) continue;
            std::unique_ptr<xcb_get_geometry_reply_t, void (*)(void*)> g(
                xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), k), nullptr), std::free);
            if (g && g->width == g->height && g->width >= 4) ++buttons;
            todo.push_back(k);
        }
    }
    return buttons;
}

std::vector<unsigned long> StackingOrder() {
    std::vector<unsigned long> out;
    const std::string text = Output({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
    for (std::size_t p = text.find("0x"); p != std::string::npos; p = text.find("0x", p + 2))
        out.push_back(std::stoul(text.substr(p), nullptr, 16));
    return out;
}

void StopXvfb() {
    if (gOpenbox > 0) {
        kill(gOpenbox, SIGTERM);
        waitpid(gOpenbox, nullptr, 0);
        gOpenbox = 0;
    }
    if (gXvfb <= 0) return;
    kill(gXvfb, SIGTERM);
    waitpid(gXvfb, nullptr, 0);
    gXvfb = 0;
}

}  // namespace quarnel::test
