// Sound through PulseAudio's asynchronous API: one threaded main loop and one
// connection to the server for the whole program, one stream per playback, so
// that playbacks overlap and are mixed by the server and nothing of a playback
// runs on the interface thread.
//
// libpulse, and the sound file libraries it brings along, are loaded when the
// first sound plays, on a thread of its own: a program that makes no sound
// never loads them, and none of it lies on the way to the board's first
// appearance.
#include "platform/core/malloc_policy.h"
#include "platform/core/wav.h"
#include "platform/pulse/pulse_library.h"
#include "platform/sound.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A sound belongs to the moment it was asked for. One that cannot begin this
// soon after its call is dropped rather than heard late, and a playing one
// whose server stopped is cut off once it has fallen this far behind its end:
// a sound server that stalls for seconds (a stopped daemon, a hung device)
// must not, once it goes on, play every sound of the stall at once.
constexpr auto late_limit = std::chrono::milliseconds(500);

// A connection that has not come up in this time is dropped, and the next
// playback tries anew.
constexpr auto give_up_connecting_after = std::chrono::seconds(5);

// The server is asked to hold a second and a half of samples and to ask for
// more a third of that at a time: a playing stream then wakes the process
// about twice a second, and a stall of the machine up to a second long leaves
// no gap in the sound. Cutting a playback off drops what the server still
// holds, so the deep buffer never delays a stop.
constexpr std::uint32_t buffered_ms = 1500;
constexpr std::uint32_t refill_parts = 3;

pa_sample_format_t pulse_format(SampleFormat format) {
    switch (format) {
    case SampleFormat::u8:
        return PA_SAMPLE_U8;
    case SampleFormat::s16le:
        return PA_SAMPLE_S16LE;
    case SampleFormat::s24le:
        return PA_SAMPLE_S24LE;
    case SampleFormat::s32le:
        return PA_SAMPLE_S32LE;
    case SampleFormat::f32le:
        return PA_SAMPLE_FLOAT32LE;
    }
    return PA_SAMPLE_INVALID;
}

struct Playback {
    // Whole frames, in the program's constant block: nothing of it is copied
    // but what the server is handed.
    std::span<const std::uint8_t> samples;
    pa_sample_spec spec{};
    std::uint32_t frame_bytes = 0;
    bool loop = false;
    Clock::time_point called;
    std::size_t at = 0; // the next byte to write
    bool begun = false; // its first samples have gone to the server
    bool draining = false;
    bool ending = false; // played out, too late to begin or cut off behind its end
};

// The RAII guards of the library's handles. Each drops its callbacks before it
// lets go, so that none reaches an object of ours that is gone.
struct MainloopCloser {
    const Pulse* pulse;
    void operator()(pa_threaded_mainloop* loop) const {
        pulse->pa_threaded_mainloop_stop(loop);
        pulse->pa_threaded_mainloop_free(loop);
    }
};
struct ContextCloser {
    const Pulse* pulse;
    // Ends every stream of the connection, each through its state callback.
    void operator()(pa_context* context) const {
        pulse->pa_context_set_state_callback(context, nullptr, nullptr);
        pulse->pa_context_disconnect(context);
        pulse->pa_context_unref(context);
    }
};
struct StreamCloser {
    const Pulse* pulse;
    void operator()(pa_stream* stream) const {
        pulse->pa_stream_set_state_callback(stream, nullptr, nullptr);
        pulse->pa_stream_set_write_callback(stream, nullptr, nullptr);
        if (PA_STREAM_IS_GOOD(pulse->pa_stream_get_state(stream)))
            pulse->pa_stream_disconnect(stream);
        pulse->pa_stream_unref(stream);
    }
};
struct TimerCloser {
    pa_mainloop_api* api;
    void operator()(pa_time_event* timer) const { api->time_free(timer); }
};
using MainloopHandle = std::unique_ptr<pa_threaded_mainloop, MainloopCloser>;
using ContextHandle = std::unique_ptr<pa_context, ContextCloser>;
using StreamHandle = std::unique_ptr<pa_stream, StreamCloser>;
using TimerHandle = std::unique_ptr<pa_time_event, TimerCloser>;

// The sound output: the main loop, the connection and the playbacks. Everything
// but the constructor runs under the main loop's lock: on the main loop's own
// thread in its callbacks, and on a caller's thread in play and stop_all.
class Output {
  public:
    // Starts the main loop; ok() is false when it could not.
    explicit Output(std::unique_ptr<Pulse> pulse)
        : pulse_(std::move(pulse)),
          loop_(pulse_->pa_threaded_mainloop_new(), MainloopCloser{pulse_.get()}),
          context_(nullptr, ContextCloser{pulse_.get()}) {
        if (loop_ && pulse_->pa_threaded_mainloop_start(loop_.get()) < 0)
            loop_.reset();
    }
    bool ok() const { return loop_ != nullptr; }

    void play(std::unique_ptr<Playback> playback) {
        Locked locked(*this);
        waiting_.push_back(std::move(playback));
        // The connection and the stream are made on the main loop's thread:
        // they read the client's settings and cookie from disk.
        pulse_->pa_mainloop_api_once(pulse_->pa_threaded_mainloop_get_api(loop_.get()),
                                     &Output::on_dispatch, this);
    }

    // Cuts off every playback and lets go of each stream and of the connection
    // before it returns; the server drops what it still holds of them.
    void stop_all() {
        Locked locked(*this);
        waiting_.clear();
        context_.reset(); // each stream ends through its state callback
        playing_.clear();
    }

  private:
    struct Locked {
        Output& output;
        explicit Locked(Output& o) : output(o) {
            o.pulse_->pa_threaded_mainloop_lock(o.loop_.get());
        }
        ~Locked() { output.pulse_->pa_threaded_mainloop_unlock(output.loop_.get()); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;
    };

    struct Stream {
        std::unique_ptr<Playback> playback;
        StreamHandle handle;
        Output* output;
        TimerHandle behind_end; // from the first samples on
    };

    pa_context_state_t context_state() const {
        return context_ ? pulse_->pa_context_get_state(context_.get()) : PA_CONTEXT_UNCONNECTED;
    }

    // Starts what waits, connecting first where there is no connection to use.
    static void on_dispatch(pa_mainloop_api*, void* self) {
        static_cast<Output*>(self)->dispatch();
    }
    void dispatch() {
        const Clock::time_point now = Clock::now();
        std::erase_if(waiting_, [&](const std::unique_ptr<Playback>& p) {
            return now - p->called > late_limit;
        });
        if (waiting_.empty())
            return;
        const pa_context_state_t state = context_state();
        if (!PA_CONTEXT_IS_GOOD(state) ||
            (state != PA_CONTEXT_READY && now - connecting_since_ > give_up_connecting_after))
            connect();
        else if (state == PA_CONTEXT_READY)
            start_waiting();
    }

    void connect() {
        context_.reset();
        context_.reset(
            pulse_->pa_context_new(pulse_->pa_threaded_mainloop_get_api(loop_.get()), "eggdraw"));
        if (!context_) {
            waiting_.clear();
            return;
        }
        connecting_since_ = Clock::now();
        pulse_->pa_context_set_state_callback(context_.get(), &Output::on_context_state, this);
        // Without a server this fails at once, or soon through the callback:
        // the playbacks waiting for it end silently.
        if (pulse_->pa_context_connect(context_.get(), nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
            context_.reset();
            waiting_.clear();
        }
    }

    static void on_context_state(pa_context*, void* self) {
        Output& output = *static_cast<Output*>(self);
        const pa_context_state_t state = output.context_state();
        if (state == PA_CONTEXT_READY)
            output.start_waiting();
        else if (!PA_CONTEXT_IS_GOOD(state))
            output.waiting_.clear(); // the connection is let go at the next playback
    }

    void start_waiting() {
        const Clock::time_point now = Clock::now();
        for (auto& playback : waiting_)
            if (now - playback->called <= late_limit)
                start(std::move(playback));
        waiting_.clear();
    }

    void start(std::unique_ptr<Playback> playback) {
        const std::uint32_t second = playback->frame_bytes * playback->spec.rate;
        StreamHandle handle(
            pulse_->pa_stream_new(context_.get(), "sound", &playback->spec, nullptr),
            StreamCloser{pulse_.get()});
        if (!handle)
            return;
        pa_buffer_attr attr;
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = std::uint32_t(std::uint64_t(second) * buffered_ms / 1000);
        attr.tlength -= attr.tlength % playback->frame_bytes;
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = attr.tlength / refill_parts;
        attr.fragsize = std::uint32_t(-1);
        pa_stream* stream = handle.get();
        Stream& entry = playing_.emplace_back(
            Stream{std::move(playback), std::move(handle), this, TimerHandle(nullptr, {api()})});
        pulse_->pa_stream_set_state_callback(stream, &Output::on_stream_state, &entry);
        pulse_->pa_stream_set_write_callback(stream, &Output::on_writable, &entry);
        if (pulse_->pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr,
                                               nullptr) < 0)
            end(entry);
    }

    void end(Stream& entry) {
        playing_.remove_if([&](const Stream& s) { return &s == &entry; });
    }

    pa_mainloop_api* api() const { return pulse_->pa_threaded_mainloop_get_api(loop_.get()); }

    // The server answers a new stream only when it runs: one that stalled
    // while the playback waited answers once it goes on, too late.
    static bool too_late_to_begin(const Playback& p) {
        return Clock::now() - p.called > late_limit;
    }

    // From its first samples on, a playback is due to end after its length; a
    // server that stopped meanwhile would play the rest late, after it goes on.
    void watch_end(Stream& entry) {
        const Playback& p = *entry.playback;
        if (p.loop)
            return;
        const auto length = std::chrono::microseconds(
            std::uint64_t(p.samples.size() / p.frame_bytes) * 1'000'000 / p.spec.rate);
        const auto due = length + late_limit;
        entry.behind_end.reset(pulse_->pa_context_rttime_new(
            context_.get(),
            pulse_->pa_rtclock_now() + pa_usec_t(std::chrono::microseconds(due).count()),
            &Output::on_behind_end, &entry));
    }

    static void on_behind_end(pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
        drop(*static_cast<Stream*>(data));
    }

    // Nothing more is written, and what the server still holds goes with the
    // stream, which then ends through its state callback.
    static void drop(Stream& entry) {
        if (entry.playback->ending)
            return;
        entry.playback->ending = true;
        const Pulse& pulse = *entry.output->pulse_;
        if (pulse.pa_stream_get_state(entry.handle.get()) == PA_STREAM_READY)
            pulse.pa_stream_disconnect(entry.handle.get());
    }

    // The server has room for nbytes more: as many whole frames go as there
    // are, and once the last sample is written the stream plays out and ends.
    static void on_writable(pa_stream* stream, std::size_t nbytes, void* data) {
        Stream& entry = *static_cast<Stream*>(data);
        Playback& p = *entry.playback;
        const Pulse& pulse = *entry.output->pulse_;
        if (p.ending)
            return;
        if (!p.begun) {
            if (too_late_to_begin(p))
                return drop(entry);
            p.begun = true;
            entry.output->watch_end(entry);
        }
        nbytes -= nbytes % p.frame_bytes;
        while (nbytes > 0 && (p.loop || p.at < p.samples.size())) {
            if (p.at == p.samples.size())
                p.at = 0; // looping: from the first sample again
            const std::size_t n = std::min(nbytes, p.samples.size() - p.at);
            if (pulse.pa_stream_write(stream, p.samples.data() + p.at, n, nullptr, 0,
                                      PA_SEEK_RELATIVE) < 0)
                return; // the stream is failing; its state callback ends it
            p.at += n;
            nbytes -= n;
        }
        if (!p.loop && p.at == p.samples.size() && !p.draining) {
            p.draining = true;
            if (pa_operation* o = pulse.pa_stream_drain(stream, &Output::on_drained, &entry))
                pulse.pa_operation_unref(o);
        }
    }

    // Played out: the stream goes, and with it the playback's samples.
    static void on_drained(pa_stream*, int, void* data) { drop(*static_cast<Stream*>(data)); }

    // The stream has ended, played out, cut off or failed: it is let go here,
    // which the library allows inside this callback.
    static void on_stream_state(pa_stream* stream, void* data) {
        Stream& entry = *static_cast<Stream*>(data);
        if (!PA_STREAM_IS_GOOD(entry.output->pulse_->pa_stream_get_state(stream)))
            entry.output->end(entry);
    }

    std::unique_ptr<Pulse> pulse_;
    MainloopHandle loop_;
    ContextHandle context_;
    Clock::time_point connecting_since_;
    std::vector<std::unique_ptr<Playback>> waiting_; // for the connection
    std::list<Stream> playing_;
};

// Loads the library on a thread of its own at the first playback; playbacks
// started meanwhile wait for it.
class Sound {
  public:
    bool play(std::unique_ptr<Playback> playback) {
        std::lock_guard lock(mutex_);
        switch (phase_) {
        case Phase::unloaded:
            try {
                std::thread([this] { load(); }).detach();
            } catch (const std::system_error&) {
                return false;
            }
            phase_ = Phase::loading;
            [[fallthrough]];
        case Phase::loading:
            early_.push_back(std::move(playback));
            return true;
        case Phase::loaded:
            output_->play(std::move(playback));
            return true;
        case Phase::unavailable:
            return true; // plays silently, as without a server
        }
        return false;
    }

    void stop_all() {
        std::lock_guard lock(mutex_);
        early_.clear();
        if (output_)
            output_->stop_all();
    }

  private:
    enum class Phase { unloaded, loading, loaded, unavailable };

    void load() {
        std::unique_ptr<Output> output;
        if (std::unique_ptr<Pulse> pulse = load_pulse()) {
            output = std::make_unique<Output>(std::move(pulse));
            if (!output->ok())
                output.reset();
        }
        std::lock_guard lock(mutex_);
        output_ = std::move(output);
        phase_ = output_ ? Phase::loaded : Phase::unavailable;
        for (auto& playback : early_)
            if (output_)
                output_->play(std::move(playback));
        early_.clear();
    }

    std::mutex mutex_; // taken before the main loop's lock, never after it
    Phase phase_ = Phase::unloaded;
    std::vector<std::unique_ptr<Playback>> early_; // started while loading
    std::unique_ptr<Output> output_;
};

Sound& sound() {
    // Never destroyed: the loading thread and the main loop's thread may still
    // run while the process exits.
    static Sound* s = new Sound;
    return *s;
}

} // namespace

bool play_sound(ByteBlock block, bool loop) {
    if (!block)
        return false;
    WavInfo info;
    if (!parse_wav(block_bytes(block), info))
        return false;
    return_large_blocks_to_system();
    auto playback = std::make_unique<Playback>();
    playback->spec.format = pulse_format(info.format);
    playback->spec.channels = std::uint8_t(info.channels);
    playback->spec.rate = info.rate;
    playback->frame_bytes = info.frame_bytes;
    playback->samples = info.samples;
    playback->loop = loop;
    playback->called = Clock::now();
    return sound().play(std::move(playback));
}

void stop_all_sounds() {
    sound().stop_all();
}
