// lorimane-test-program-change PORT PROGRAM...: joins the JACK server as a client with one MIDI
// output connected to PORT, sends each MIDI program change (channel 1) in turn, a second apart, and
// leaves. Exit status 0 when every change was sent, 1 otherwise. For the tests that drive hosts.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
jack_port_t* output = nullptr;
std::atomic<int> toSend{-1};  // the program the next cycle sends; -1 when none

int process(jack_nframes_t frames, void*) {
    void* buffer = jack_port_get_buffer(output, frames);
    jack_midi_clear_buffer(buffer);
    const int program = toSend.load();
    if (program >= 0) {
        const jack_midi_data_t message[2] = {0xC0, static_cast<jack_midi_data_t>(program)};
        if (jack_midi_event_write(buffer, 0, message, sizeof message) == 0) toSend.store(-1);
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: lorimane-test-program-change PORT PROGRAM...\n");
        return 2;
    }
    jack_client_t* client = jack_client_open("programs", JackNoStartServer, nullptr);
    if (!client) {
        std::fprintf(stderr, "lorimane-test-program-change: no JACK server\n");
        return 1;
    }
    output = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!output || jack_set_process_callback(client, process, nullptr) != 0 || jack_activate(client) != 0 ||
        jack_connect(client, jack_port_name(output), argv[1]) != 0) {
        std::fprintf(stderr, "lorimane-test-program-change: cannot connect to %s\n", argv[1]);
        jack_client_close(client);
        return 1;
    }
    bool sent = true;
    for (int i = 2; i < argc && sent; ++i) {
        toSend.store(std::atoi(argv[i]));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (toSend.load() >= 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sent = toSend.load() < 0;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    jack_client_close(client);
    return sent ? 0 : 1;
}
