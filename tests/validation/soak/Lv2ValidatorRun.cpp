// The long pass of the validator-style LV2 host (Lv2Validator.h) for scripts/soak.sh: every sample
// rate and block length in turn, slices of a few seconds each with a fresh seed per slice, until the
// time is up. Prints the seed first, the blocks run per configuration at the end, and for a failure
// the command that replays exactly that slice. Exit status 1 on a failure.
//
//     lorimane-lv2-validator [seconds] [seed]
//     lorimane-lv2-validator --rate HZ --block N --seed S --blocks COUNT    (replays one slice)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Lv2Validator.h"

namespace {

constexpr double kRates[] = {44100, 48000, 96000, 192000};
constexpr int kBlocks[] = {1, 17, 64, 512, 4096};
constexpr double kSliceSeconds = 5.0;

void printReplay(const ValidatorConfig& config, long blocks) {
    std::fprintf(stderr, "replay: lorimane-lv2-validator --rate %.0f --block %d --seed %u --blocks %ld\n",
                 config.rate, config.block, config.seed, blocks);
}

}  // namespace

int main(int argc, char** argv) {
    Lv2Validator validator(LORIMANE_LV2_PATH);
    std::string why;
    if (!validator.ready(why)) {
        std::fprintf(stderr, "lorimane-lv2-validator: %s\n", why.c_str());
        return 1;
    }

    if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) {
        ValidatorConfig config;
        for (int i = 1; i + 1 < argc; i += 2) {
            std::string option = argv[i];
            const char* value = argv[i + 1];
            if (option == "--rate")
                config.rate = std::atof(value);
            else if (option == "--block")
                config.block = std::atoi(value);
            else if (option == "--seed")
                config.seed = uint32_t(std::strtoul(value, nullptr, 10));
            else if (option == "--blocks")
                config.blocks = std::atol(value);
            else {
                std::fprintf(stderr, "lorimane-lv2-validator: unknown option %s\n", option.c_str());
                return 2;
            }
        }
        ValidatorFigures figures;
        std::string failure;
        bool ok = validator.run(config, figures, failure);
        std::printf("%s\n", figures.summary().c_str());
        if (!ok) std::fprintf(stderr, "FAILED: %s\n", failure.c_str());
        return ok ? 0 : 1;
    }

    const double seconds = argc > 1 ? std::atof(argv[1]) : 600.0;
    const uint32_t seed =
        argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : uint32_t(std::time(nullptr));
    std::printf("lorimane-lv2-validator: %.0f s, seed %u\n", seconds, seed);
    std::fflush(stdout);

    struct Row {
        double rate;
        int block;
        ValidatorFigures figures;
    };
    std::vector<Row> rows;
    for (double rate : kRates)
        for (int block : kBlocks) rows.push_back({rate, block, {}});

    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool ok = true;
    for (uint32_t pass = 0; ok && std::chrono::steady_clock::now() < until; ++pass) {
        for (Row& row : rows) {
            const double left =
                std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
            if (left <= 0.0) break;
            ValidatorConfig config;
            config.rate = row.rate;
            config.block = row.block;
            config.seconds = std::min(kSliceSeconds, left);
            config.seed = Lv2Validator::configurationSeed(seed + pass, row.rate, row.block);
            ValidatorFigures figures;
            std::string failure;
            if (!validator.run(config, figures, failure)) {
                std::fprintf(stderr, "FAILED: %s\n", failure.c_str());
                printReplay(config, figures.blocks + 1);
                ok = false;
            }
            row.figures.add(figures);
            if (!ok) break;
        }
    }

    ValidatorFigures total;
    for (const Row& row : rows) {
        std::printf("%6.0f Hz, blocks of %4d: %s\n", row.rate, row.block, row.figures.summary().c_str());
        total.add(row.figures);
    }
    std::printf("in all: %s\n%s\n", total.summary().c_str(), ok ? "no findings" : "FAILED");
    return ok ? 0 : 1;
}
