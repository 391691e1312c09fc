#include "platform/script/script_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dos/files/replace_file.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/screen_dump.h"
#include "platform/picture/apng_animation.h"
#include "platform/picture/gif_animation.h"
#include "platform/picture/picture.h"
#include "platform/picture/png_image.h"
#include "platform/runner/run_on_host.h"
#include "platform/text/shown_name.h"

namespace platform::script {

namespace {

using picture::frame_at;

// The first display frame boundary after `us`.
std::uint64_t next_frame_us(std::uint64_t us) { return picture::frame_start(frame_at(us) + 1); }

// A record step under way: its GIF or APNG (a name ending in .apng or .png)
// goes to the file frame by frame, so a recording of any length costs the
// same memory.
struct Recording {
  explicit Recording(const Step& step) : file(step.full_path), gif(animation(step.apng)), next_us(step.at_us) {}

  std::unique_ptr<picture::Animation> animation(bool apng) {
    auto write = [this](const std::uint8_t* data, std::size_t size) { return file.write(data, size); };
    if (!apng) return std::make_unique<picture::GifAnimation>(write);
    return std::make_unique<picture::ApngAnimation>(
        write, [this](std::size_t offset, const std::uint8_t* data, std::size_t size) {
          return file.write_at(offset, std::string_view(reinterpret_cast<const char*>(data), size));
        });
  }

  dos::ReplacingFile file;
  std::unique_ptr<picture::Animation> gif;
  std::uint64_t next_us;                     // the next moment to look at the screen
  std::optional<machine::VgaText> last_vga;  // the state and frame last drawn
  std::uint64_t last_frame = 0;
};

// The screens a script asks for, taken from what the display shows: the
// machine as it stood at each wait stays on the screen until the next one.
class Screens {
 public:
  Screens(const Script& script, const char* name) : name_(name) {
    for (const Step& step : script.steps)
      if (step.kind != Step::Kind::keys) outputs_.push_back(&step);
  }

  // The display shows `vga` from `t_us` on.
  void shown(const machine::VgaText& vga, std::uint64_t t_us) {
    take_before(t_us);
    shown_ = vga;
  }

  // The run is over at `t_us`, with `vga` on the screen. Until then the
  // display showed what it showed at the last wait (a program that ends
  // draws its last screen without waiting); from then on `vga` stays, blink
  // and all as they stood.
  void ended(const machine::VgaText& vga, std::uint64_t t_us) {
    take_before(t_us);
    shown_ = vga;
    frozen_frame_ = frame_at(t_us);
    take_before(UINT64_MAX);
  }

  bool failed() const { return failed_; }

 private:
  std::uint64_t frame(std::uint64_t t_us) const { return frozen_frame_ ? *frozen_frame_ : frame_at(t_us); }

  // Takes every screen asked for before `t_us` from the one shown now.
  void take_before(std::uint64_t t_us) {
    while (next_ < outputs_.size()) {
      const Step& step = *outputs_[next_];
      if (step.kind != Step::Kind::record) {
        if (step.at_us >= t_us) return;
        snap(step);
        ++next_;
        continue;
      }
      if (!recording_) recording_.emplace(step);
      std::uint64_t end = step.at_us + step.length_us;
      for (; recording_->next_us < end; recording_->next_us = next_frame_us(recording_->next_us)) {
        if (recording_->next_us >= t_us) return;
        sample(recording_->next_us);
      }
      std::string error;
      if (!recording_->gif->finish(end, error)) {
        // A file that could not take the bytes is told as the file's failure.
        int file_error = recording_->file.error();
        fail(step, file_error != 0 ? std::strerror(file_error) : error);
      } else if (int file_error = recording_->file.commit(); file_error != 0) {
        fail(step, std::strerror(file_error));
      }
      recording_.reset();  // a recording that failed leaves no file
      ++next_;
    }
  }

  void snap(const Step& step) {
    if (step.kind == Step::Kind::snap_txt) {
      std::string text = headless::screen_text(shown_);
      write(step, text.data(), text.size());
      return;
    }
    std::string error;
    std::vector<std::uint8_t> png = picture::encode_png(picture::indexed_picture(shown_, frame(step.at_us)), error);
    if (png.empty())
      fail(step, error);
    else
      write(step, png.data(), png.size());
  }

  // One display frame of a recording; a frame is kept only when it looks
  // different from the one before.
  void sample(std::uint64_t t_us) {
    Recording& r = *recording_;
    std::uint64_t f = frame(t_us);
    if (r.last_vga && *r.last_vga == shown_ && !picture::phase_change_shows(shown_, r.last_frame, f)) return;
    picture::IndexedPicture now = picture::indexed_picture(shown_, f);
    r.last_vga = shown_;
    r.last_frame = f;
    if (r.gif->last() != nullptr && r.gif->last()->looks_like(now)) return;
    r.gif->add(now, t_us);
  }

  // A file the run writes replaces the old one only once complete: a full
  // disk or a file-size limit leaves the old one as it was.
  void write(const Step& step, const void* data, std::size_t size) {
    dos::ReplacingFile file(step.full_path);
    file.write(data, size);
    if (int error = file.commit(); error != 0) fail(step, std::strerror(error));
  }

  void fail(const Step& step, const std::string& why) {
    std::fprintf(stderr, "%s: script line %d: cannot write %s: %s\n", name_, step.line,
                 text::shown_name(step.path).c_str(), why.c_str());
    failed_ = true;
  }

  const char* name_;
  std::vector<const Step*> outputs_;  // snaps and records, in time order
  std::size_t next_ = 0;
  std::optional<Recording> recording_;
  machine::VgaText shown_;
  std::optional<std::uint64_t> frozen_frame_;
  bool failed_ = false;
};

}  // namespace

int run(const Script& script, runner::Program program, const char* name, const dos::RunSettings& settings) {
  headless::HeadlessHost host;
  for (const Step& step : script.steps)
    for (const machine::Key& key : step.keys) host.key_at_us(step.at_us, key);
  // Keys at the script's last moment are still taken; nothing after it.
  host.stop_at_us(script.end_us + 1);
  Screens screens(script, name);
  host.on_frame = [&screens](const machine::VgaText& vga, std::uint64_t t_us) { screens.shown(vga, t_us); };
  runner::HostRun run = runner::run_on_host(host, program, settings, [&](const machine::VgaText& last) {
    screens.ended(last, host.now_us());
    return 0;
  });
  return screens.failed() ? 2 : run.status;
}

std::optional<Script> load(const std::string& file, std::string start_dir, const char* name) {
  if (start_dir.empty()) {
    std::vector<char> here(4096);
    if (getcwd(here.data(), here.size()) == nullptr) {
      std::fprintf(stderr, "%s: cannot tell the current folder: %s\n", name, std::strerror(errno));
      return std::nullopt;
    }
    start_dir = here.data();
  }
  Parsed parsed;
  if (file == "-") {
    parsed = parse(std::cin, start_dir);
  } else {
    std::string full = !file.empty() && file.front() == '/' ? file : start_dir + "/" + file;
    std::ifstream in(full, std::ios::binary);
    // A folder opens as a file would, and fails only when read.
    struct stat st {};
    int error = !in ? errno : stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (error != 0) {
      std::fprintf(stderr, "%s: cannot read the script %s: %s\n", name, text::shown_name(file).c_str(),
                   std::strerror(error));
      return std::nullopt;
    }
    parsed = parse(in, start_dir);
  }
  if (parsed.error) {
    std::fprintf(stderr, "%s\n", describe(*parsed.error, name).c_str());
    return std::nullopt;
  }
  return std::move(parsed.script);
}

int run_file(const std::string& file, const std::string& start_dir, runner::Program program, const char* name,
             const dos::RunSettings& settings) {
  std::optional<Script> script = load(file, start_dir, name);
  return script ? run(*script, program, name, settings) : 2;
}

}  // namespace platform::script
