#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <vector>

#include "platform/display/cpu_canvas.h"
#include "platform/display/sdl_internals.h"
#include "platform/display/shm_window.h"
#include "platform/system/system.h"

namespace platform {
namespace {

// The pixman layout of a window's pixels, 0 for one it does not know.
pixman_format_code_t FormatOf(const Visual& v, int depth, int bitsPerPixel) {
  struct Layout {
    int bpp, depth;
    unsigned long r, g, b;
    pixman_format_code_t format;
  };
  static constexpr Layout kLayouts[] = {
      {32, 24, 0xFF0000, 0xFF00, 0xFF, PIXMAN_x8r8g8b8},
      {32, 24, 0xFF, 0xFF00, 0xFF0000, PIXMAN_x8b8g8r8},
      {32, 32, 0xFF0000, 0xFF00, 0xFF, PIXMAN_x8r8g8b8},
      {32, 30, 0x3FF00000, 0xFFC00, 0x3FF, PIXMAN_x2r10g10b10},
      {32, 30, 0x3FF, 0xFFC00, 0x3FF00000, PIXMAN_x2b10g10r10},
      {16, 16, 0xF800, 0x7E0, 0x1F, PIXMAN_r5g6b5},
      {16, 16, 0x1F, 0x7E0, 0xF800, PIXMAN_b5g6r5},
      {16, 15, 0x7C00, 0x3E0, 0x1F, PIXMAN_x1r5g5b5},
  };
  for (const Layout& l : kLayouts)
    if (l.bpp == bitsPerPixel && l.depth == depth && l.r == v.red_mask && l.g == v.green_mask &&
        l.b == v.blue_mask)
      return l.format;
  return pixman_format_code_t(0);
}

// Black in every pixel layout known, opaque where the visual keeps bits besides its colours
// (an alpha channel, which a compositor would otherwise take for transparency).
unsigned long OpaqueBlack(const Visual& v, int depth) {
  const unsigned long all = depth >= 32 ? ~0ul : (1ul << depth) - 1;
  return all & ~(v.red_mask | v.green_mask | v.blue_mask);
}

// The window's parts beside the letterbox: none, or two bars.
std::vector<XRectangle> Bars(int32_t width, int32_t height, const SDL_Rect& to) {
  std::vector<XRectangle> bars;
  auto add = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w > 0 && h > 0)
      bars.push_back(
          {short(x), short(y), static_cast<unsigned short>(w), static_cast<unsigned short>(h)});
  };
  add(0, 0, to.x, height);
  add(to.x + to.w, 0, width - to.x - to.w, height);
  add(to.x, 0, to.w, to.y);
  add(to.x, to.y + to.h, to.w, height - to.y - to.h);
  return bars;
}

struct Buffer {
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  pixman_image_t* pixels = nullptr;
  std::unique_ptr<ScaledOutput> output;
  bool busy = false;  // sent, and the server has not yet told us it copied it
  bool whole = true;  // to be sent whole
};

class X11ShmWindow final : public ShmWindow {
 public:
  X11ShmWindow(int32_t canvasWidth, int32_t canvasHeight)
      : canvasWidth_(canvasWidth), canvasHeight_(canvasHeight) {}
  ~X11ShmWindow() override {
    if (display_ == nullptr) return;
    FreeBuffers();
    if (gc_ != nullptr) XFreeGC(display_, gc_);
    if (barGc_ != nullptr) XFreeGC(display_, barGc_);
    XCloseDisplay(display_);
  }
  X11ShmWindow(const X11ShmWindow&) = delete;
  X11ShmWindow& operator=(const X11ShmWindow&) = delete;

  // False, saying why in `refused`, when the window cannot be shown this way.
  bool Open(const char* displayName, Window window, std::string& refused) {
    display_ = XOpenDisplay(displayName);
    refused = display_ == nullptr ? "no connection of its own to the X server"
                                  : "the X server shares no memory";
    if (display_ == nullptr || XShmQueryExtension(display_) == False) return false;
    refused = "the window's pixels could not be shared";
    // Our own view of the window, asked for before its size is read so that no change is
    // missed: lost pixels (Expose) and its size (ConfigureNotify).
    XSelectInput(display_, window, ExposureMask | StructureNotifyMask);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window, &attributes) == 0 || attributes.visual == nullptr)
      return false;
    window_ = window;
    visual_ = attributes.visual;
    depth_ = attributes.depth;
    width_ = attributes.width;
    height_ = attributes.height;
    completion_ = XShmGetEventBase(display_) + ShmCompletion;
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    XGCValues bar{};
    bar.foreground = OpaqueBlack(*visual_, depth_);
    barGc_ = XCreateGC(display_, window_, GCForeground, &bar);
    return gc_ != nullptr && barGc_ != nullptr && MakeBuffers();
  }

  void Repaint(CpuCanvas& canvas) override {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window_, &attributes) != 0 &&
        (attributes.width != width_ || attributes.height != height_)) {
      width_ = attributes.width;
      height_ = attributes.height;
      resized_ = true;
    }
    Uncovered();
    Show(canvas, TileChanges{});
  }

  bool Prepare(CpuCanvas& canvas, const TileChanges& changes) override {
    Pump();
    if (resized_) {
      resized_ = false;
      FreeBuffers();
      if (!MakeBuffers()) return false;
    }
    for (Buffer& b : buffers_) b.output->Note(changes);
    Buffer& b = buffers_[next_];
    WaitFor(b);
    pending_ = b.output->Redraw(canvas, crew_.get(), buffers_[1 - next_].output.get());
    if (b.whole) pending_ = {{0, 0, to_.w, to_.h}};
    b.whole = false;
    prepared_ = true;
    return true;
  }

  void Send() override {
    if (!prepared_) return;
    prepared_ = false;
    Buffer& b = buffers_[next_];
    if (barsDue_) {  // the server fills them: no image holds them
      barsDue_ = false;
      std::vector<XRectangle> bars = Bars(width_, height_, to_);
      if (!bars.empty()) XFillRectangles(display_, window_, barGc_, bars.data(), int(bars.size()));
    }
    // The frame's rectangles go in one put of their bounds, clipped to their union: the server
    // takes one request and copies each pixel once, where a put for each rectangle (a hundred
    // and more in play at 3840 x 2160) cost it more than twice the time, and joining them into
    // larger rectangles more still, for the pixels they added. The put asks to be told when
    // the server is done with the image.
    if (pending_.size() == 1) {
      const OutputRect& r = pending_[0];
      XShmPutImage(display_, window_, gc_, b.image, r.x, r.y, to_.x + r.x, to_.y + r.y,
                   unsigned(r.w), unsigned(r.h), True);
    } else if (!pending_.empty()) {
      std::vector<XRectangle> clip;
      int32_t x0 = to_.w, y0 = to_.h, x1 = 0, y1 = 0;
      for (const OutputRect& r : Banded(pending_)) {
        clip.push_back({short(to_.x + r.x), short(to_.y + r.y), static_cast<unsigned short>(r.w),
                        static_cast<unsigned short>(r.h)});
        x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
      }
      XSetClipRectangles(display_, gc_, 0, 0, clip.data(), int(clip.size()), YXBanded);
      XShmPutImage(display_, window_, gc_, b.image, x0, y0, to_.x + x0, to_.y + y0,
                   unsigned(x1 - x0), unsigned(y1 - y0), True);
      XSetClipMask(display_, gc_, None);
    }
    if (!pending_.empty()) {
      b.busy = true;
      XFlush(display_);
    }
    next_ = 1 - next_;
  }

 private:
  // Every image is sent whole again, and the bars are filled again.
  void Uncovered() {
    for (Buffer& b : buffers_) {
      if (b.output) b.output->Invalidate();
      b.whole = true;
    }
    barsDue_ = true;
  }

  // The images hold the letterbox only: the server fills the bars.
  bool MakeBuffers() {
    const SDL_Rect to = LetterboxRect(width_, height_, canvasWidth_, canvasHeight_);
    if (to.w <= 0 || to.h <= 0) return false;
    to_ = to;
    barsDue_ = true;
    for (Buffer& b : buffers_) {
      b.image = XShmCreateImage(display_, visual_, unsigned(depth_), ZPixmap, nullptr, &b.segment,
                                unsigned(to.w), unsigned(to.h));
      if (b.image == nullptr) return false;
      const pixman_format_code_t format = FormatOf(*visual_, depth_, b.image->bits_per_pixel);
      const size_t bytes = size_t(b.image->bytes_per_line) * size_t(to.h);
      if (format == 0 || b.image->bytes_per_line % 4 != 0) return false;
      b.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      if (b.segment.shmid < 0) return false;
      void* at = shmat(b.segment.shmid, nullptr, 0);
      // Marked for removal at once: it goes when both sides have let go, however we end.
      shmctl(b.segment.shmid, IPC_RMID, nullptr);
      if (at == reinterpret_cast<void*>(-1)) return false;
      b.segment.shmaddr = b.image->data = static_cast<char*>(at);
      b.segment.readOnly = False;
      // A server on another machine refuses the shared memory: its error is trapped, not fatal.
      bool attached = false;
      {
        WindowSystemTrap trap;
        attached = XShmAttach(display_, &b.segment) != False;
        XSync(display_, False);
        attached = attached && !WindowSystemTrap::Failed(nullptr);
      }
      if (!attached) {
        shmdt(at);
        b.segment.shmaddr = b.image->data = nullptr;
        return false;
      }
      // The whole image is scaled into before it is first sent.
      b.pixels = pixman_image_create_bits(format, to.w, to.h, static_cast<uint32_t*>(at),
                                          b.image->bytes_per_line);
      if (b.pixels == nullptr) return false;
      b.output = std::make_unique<ScaledOutput>(b.pixels, OutputRect{0, 0, to.w, to.h},
                                                canvasWidth_, canvasHeight_, CpuCanvas::kTileSize);
      b.busy = false;
      b.whole = true;
    }
    const int32_t threads =
        ScaleThreadsFor(int64_t{to.w} * to.h, static_cast<int32_t>(HelperThreads()));
    if (!crew_ || crew_->size() != threads)
      crew_ = threads > 1 ? std::make_unique<WorkCrew>(threads - 1) : nullptr;
    next_ = 0;
    return true;
  }

  void FreeBuffers() {
    XSync(display_, False);  // the server is done with every image
    for (Buffer& b : buffers_) {
      b.output.reset();
      if (b.pixels != nullptr) pixman_image_unref(b.pixels);
      b.pixels = nullptr;
      if (b.segment.shmaddr != nullptr) {
        XShmDetach(display_, &b.segment);
        shmdt(b.segment.shmaddr);
      }
      if (b.image != nullptr) {
        b.image->data = nullptr;  // the shared memory, not Xlib's to free
        XDestroyImage(b.image);
      }
      b = Buffer{};
    }
    XSync(display_, False);
  }

  // Takes in what the server has told us so far.
  void Pump() {
    while (XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type == completion_) {
        const auto& done = reinterpret_cast<const XShmCompletionEvent&>(e);
        for (Buffer& b : buffers_)
          if (b.segment.shmseg == done.shmseg) b.busy = false;
      } else if (e.type == Expose) {
        Uncovered();  // the window lost pixels
      } else if (e.type == ConfigureNotify) {
        if (e.xconfigure.width != width_ || e.xconfigure.height != height_) {
          width_ = e.xconfigure.width;
          height_ = e.xconfigure.height;
          resized_ = true;
        }
      }
    }
  }

  // Until the server has copied the image; a tenth of a second at most, since a server that
  // never answers must not stop the game.
  void WaitFor(const Buffer& b) {
    for (int tries = 0; b.busy && tries < 20; ++tries) {
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      poll(&p, 1, 5);
      Pump();
    }
  }

  int32_t canvasWidth_, canvasHeight_;
  ::Display* display_ = nullptr;
  Window window_ = 0;
  GC gc_ = nullptr, barGc_ = nullptr;
  Visual* visual_ = nullptr;
  int depth_ = 0, completion_ = 0;
  int32_t width_ = 0, height_ = 0;
  SDL_Rect to_{};        // the letterbox in the window, which the images hold
  bool barsDue_ = true;  // the bars beside it are to be filled (again)
  bool resized_ = false;
  Buffer buffers_[2];
  int next_ = 0;
  std::vector<OutputRect> pending_;  // prepared in buffers_[next_], to be sent
  bool prepared_ = false;
  std::unique_ptr<WorkCrew> crew_;
};

}  // namespace

std::unique_ptr<ShmWindow> ShmWindow::Open(SDL_Window* window, int32_t canvasWidth,
                                           int32_t canvasHeight, std::string& refused) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    refused = "not on an X server";
    return nullptr;
  }
  auto shm = std::make_unique<X11ShmWindow>(canvasWidth, canvasHeight);
  if (!shm->Open(DisplayString(info.info.x11.display), info.info.x11.window, refused))
    return nullptr;
  return shm;
}

}  // namespace platform
