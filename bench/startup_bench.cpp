// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up as a user sees it: from exec to the window's settled content, read off the X server
// this runs on (bench/startup.sh starts it under Xvfb, on two cores), not from inside the program.
// Each program is started in turn (runs alternated); every drawing into one of its top-level
// windows is caught with the DAMAGE extension and the window's pixels are read back and hashed.
// A run ends after kQuietMs without drawing, or at kCapMs for a blinking cursor. Its settled time
// is the first drawing after which the windows only ever show their final content (or, when a
// cursor still blinks, only the images they showed in the last kSteadyMs). Printed as
// "name: value": the medians, and the ratios bench/goals checks.
//
// Usage: startup_bench RUNS NAME=COMMAND... ; COMMAND is split on spaces. Every program gets a
// HOME of its own with cursor blinking off in GTK's settings, kept across its runs, and is ended
// with SIGTERM after each run. What $STARTUP_BENCH_HOMES/NAME holds (bench/homes/NAME) is copied
// into NAME's home first (the settings a program writes once it has been set up, so its first-start
// dialog stays away).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kQuietMs = 900;
constexpr int kCapMs = 3500;
constexpr int kSteadyMs = 1500;
constexpr int kShowUpMs = 20000;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Drawing {
  double atMs;
  xcb_window_t window;
  std::uint64_t hash;
};

struct Program {
  std::string name;
  std::vector<std::string> argv;
  std::vector<double> settledMs;
  int failed = 0;
};

class XWatch {
 public:
  XWatch() {
    conn_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn_)) {
      std::fputs("startup_bench: no X server\n", stderr);
      std::exit(1);
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_, &xcb_damage_id);
    if (!ext || !ext->present) {
      std::fputs("startup_bench: the X server has no DAMAGE extension\n", stderr);
      std::exit(1);
    }
    damageEvent_ = ext->first_event + XCB_DAMAGE_NOTIFY;
    xcb_discard_reply(conn_, xcb_damage_query_version(conn_, 1, 1).sequence);
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(conn_);
  }
  ~XWatch() { xcb_disconnect(conn_); }
  XWatch(const XWatch&) = delete;
  XWatch& operator=(const XWatch&) = delete;

  // Starts the program and watches it; returns its settled time, or a negative number when it
  // never showed a window or ended on its own before the run was over.
  double run(const Program& program, char** env) {
    drain();
    std::vector<char*> argv;
    for (const std::string& a : program.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<Drawing> drawings;
    std::map<xcb_window_t, xcb_damage_damage_t> watched;
    const Clock::time_point t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), env) != 0) return -1;
    double lastDrawMs = -1;
    bool endedEarly = false;
    bool byCap = false;
    for (;;) {
      const double now = msSince(t0);
      if (lastDrawMs < 0 && now > kShowUpMs) break;
      if (lastDrawMs >= 0 && now - lastDrawMs > kQuietMs) break;
      if (lastDrawMs >= 0 && now > lastDrawMs + kCapMs) {
        byCap = true;
        break;
      }
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        endedEarly = true;
        pid = 0;
        break;
      }
      pollfd fd{xcb_get_file_descriptor(conn_), POLLIN, 0};
      poll(&fd, 1, 20);
      while (xcb_generic_event_t* event = xcb_poll_for_event(conn_)) {
        const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY) {
          const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
          if (map->override_redirect || watched.count(map->window)) continue;
          const xcb_damage_damage_t damage = xcb_generate_id(conn_);
          xcb_damage_create(conn_, damage, map->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
          watched[map->window] = damage;
          // A window mapped already drawn still counts as one drawing.
          lastDrawMs = msSince(t0);
          record(map->window, lastDrawMs, drawings);
        } else if (type == XCB_UNMAP_NOTIFY) {
          const auto* unmap = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
          if (auto it = watched.find(unmap->window); it != watched.end()) {
            drawings.push_back({msSince(t0), unmap->window, 0});
            xcb_damage_destroy(conn_, it->second);
            watched.erase(it);
          }
        } else if (type == damageEvent_) {
          const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
          const double at = msSince(t0);
          xcb_damage_subtract(conn_, notify->damage, XCB_NONE, XCB_NONE);
          // Whatever else is queued belongs to the same drawing: read the pixels once after it.
          record(notify->drawable, at, drawings);
          lastDrawMs = at;
        }
      }
    }
    for (const auto& [window, damage] : watched) xcb_damage_destroy(conn_, damage);
    xcb_flush(conn_);
    if (pid > 0) end(pid);
    if (std::getenv("STARTUP_BENCH_VERBOSE")) {
      for (const Drawing& d : drawings)
        std::fprintf(stderr, "%s %8.1f ms window %x image %016llx\n", program.name.c_str(), d.atMs,
                     d.window, static_cast<unsigned long long>(d.hash));
    }
    if (endedEarly || drawings.empty()) return -1;
    return settledAt(drawings, watched, byCap, msSince(t0));
  }

 private:
  // SIGTERM, and SIGKILL when it has not ended within 5 s.
  static void end(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) return;
      usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }

  void drain() {
    xcb_flush(conn_);
    while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) std::free(e);
  }

  void record(xcb_window_t window, double atMs, std::vector<Drawing>& drawings) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, window), nullptr);
    if (!geometry) return;
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(conn_,
                            xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                          geometry->width, geometry->height, ~0U),
                            nullptr);
    std::free(geometry);
    if (!image) return;
    const std::uint8_t* data = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a
    for (int i = 0; i < length; ++i) hash = (hash ^ data[i]) * 1099511628211ULL;
    std::free(image);
    drawings.push_back({atMs, window, hash | 1});  // 0 marks an unmap
  }

  static double settledAt(const std::vector<Drawing>& drawings,
                          const std::map<xcb_window_t, xcb_damage_damage_t>& mapped, bool byCap,
                          double endMs) {
    // What each window still mapped shows for good: its last image, or every image of the last
    // kSteadyMs (and the one showing as they began) while a cursor blinks.
    std::map<xcb_window_t, std::set<std::uint64_t>> steady;
    for (const auto& [window, damage] : mapped) {
      std::uint64_t before = 0;  // the last image before the steady time (or at all)
      for (const Drawing& d : drawings) {
        if (d.window != window) continue;
        if (byCap && d.atMs >= endMs - kSteadyMs)
          steady[window].insert(d.hash);
        else
          before = d.hash;
      }
      steady[window].insert(before);
    }
    // A window still mapped has settled at the first drawing of its steady tail, a window gone
    // at its unmapping; the program, once the last of them has.
    double settled = -1;
    std::map<xcb_window_t, double> firstSteady;
    std::set<xcb_window_t> unsteady;
    for (auto d = drawings.rbegin(); d != drawings.rend(); ++d) {
      const auto it = steady.find(d->window);
      if (it == steady.end()) {
        settled = std::max(settled, d->atMs);
      } else if (!unsteady.count(d->window)) {
        if (it->second.count(d->hash))
          firstSteady[d->window] = d->atMs;
        else
          unsteady.insert(d->window);
      }
    }
    for (const auto& [window, at] : firstSteady) settled = std::max(settled, at);
    return settled;
  }

  xcb_connection_t* conn_ = nullptr;
  xcb_window_t root_ = 0;
  std::uint8_t damageEvent_ = 0;
};

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A home of the bench's own for a program, with no cursor blinking in GTK.
std::vector<std::string> environment(const std::filesystem::path& home,
                                     const std::filesystem::path& seed) {
  if (std::filesystem::is_directory(seed))
    std::filesystem::copy(seed, home,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  std::filesystem::create_directories(home / ".config/gtk-3.0");
  std::filesystem::create_directories(home / "run");
  std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
  std::ofstream(home / ".config/gtk-3.0/settings.ini") << "[Settings]\ngtk-cursor-blink=false\n";
  const auto replaced = [](const std::string& entry) {
    for (const char* name :
         {"HOME=", "XDG_CONFIG_HOME=", "XDG_RUNTIME_DIR=", "QT_QPA_PLATFORM=", "LD_PRELOAD="})
      if (entry.rfind(name, 0) == 0) return true;
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (!replaced(*e)) env.emplace_back(*e);
  env.push_back("HOME=" + home.string());
  env.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
  env.push_back("XDG_RUNTIME_DIR=" + (home / "run").string());
  return env;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: startup_bench RUNS NAME=COMMAND...\n", stderr);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  std::vector<Program> programs;
  for (int i = 2; i < argc; ++i) {
    const std::string spec = argv[i];
    const auto eq = spec.find('=');
    Program p;
    p.name = spec.substr(0, eq);
    std::istringstream words(spec.substr(eq + 1));
    for (std::string w; words >> w;) p.argv.push_back(w);
    programs.push_back(std::move(p));
  }
  char tmpl[] = "/tmp/startup_bench.XXXXXX";
  const std::filesystem::path base = mkdtemp(tmpl);
  const char* homesDir = std::getenv("STARTUP_BENCH_HOMES");
  const std::filesystem::path homes = homesDir ? homesDir : "";
  XWatch watch;
  // One start of each first, not counted: it warms the file cache and the fonts.
  for (int round = -1; round < runs; ++round) {
    for (Program& p : programs) {
      // One home per program, kept across its runs: the uncounted first start makes its
      // settings, and every counted start is a user's usual one.
      const std::filesystem::path home = base / p.name;
      std::vector<std::string> env = environment(home, homes / p.name);
      std::vector<char*> envp;
      for (std::string& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      const double t = watch.run(p, envp.data());
      if (round < 0) continue;
      if (t < 0)
        ++p.failed;
      else
        p.settledMs.push_back(t);
    }
  }
  std::filesystem::remove_all(base);
  for (const Program& p : programs) {
    std::printf("ui_start_%s_ms: %.1f\n", p.name.c_str(), median(p.settledMs));
    std::printf("ui_start_%s_failed_runs: %d\n", p.name.c_str(), p.failed);
  }
  // Ratios of the first program to each of the others.
  const double first = median(programs.front().settledMs);
  for (std::size_t i = 1; i < programs.size(); ++i) {
    const double other = median(programs[i].settledMs);
    std::printf("ui_start_ratio_to_%s: %.2f\n", programs[i].name.c_str(),
                first > 0 && other > 0 ? first / other : -1.0);
  }
  return 0;
}
