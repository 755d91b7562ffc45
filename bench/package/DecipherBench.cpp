// Deciphering throughput: whole data entries (4,096-byte blocks, a key
// derivation each), single blocks, and the checksum pass's byte sum.

#include "package/BlockCipher.h"
#include "package/CipherConstants.h"
#include "package/KeyDerivation.h"
#include "package/StringCipher.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Seed 1 gives the same bytes on every run, so figures from different runs work on equal input.
std::vector<uint8_t> RandomBytes(size_t n)
{
    std::mt19937 gen(1);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = uint8_t(gen());
    return v;
}

// The buffer is 4 << 20 = 4,194,304 bytes and is deciphered in place, so each pass works on the
// previous pass's output. Entry number 12345 and offset 0 stay fixed on every pass.
void BM_DecipherEntry(benchmark::State& state)
{
    package::MakeNoiseTable(package::kNoiseSeed);
    std::vector<uint8_t> data = RandomBytes(size_t(state.range(0)));
    for (auto _ : state)
    {
        package::DecipherEntry(data.data(), data.size(), 12345, 0);
        benchmark::DoNotOptimize(data.data());
    }
    // Bytes processed are iterations times the buffer size, so the report shows throughput rather
    // than only time per pass.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DecipherEntry)->Arg(4 << 20);

// Same buffer size and entry number as the decipher case, so the two throughputs can be compared
// directly.
void BM_EncipherEntry(benchmark::State& state)
{
    std::vector<uint8_t> data = RandomBytes(size_t(state.range(0)));
    for (auto _ : state)
    {
        package::EncipherEntry(data.data(), data.size(), 12345, 0);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_EncipherEntry)->Arg(4 << 20);

void BM_DecipherBlock(benchmark::State& state)
{
    // A single block of kEntryBlockSize bytes with a fixed key, which times one block without the
    // per-entry work.
    std::vector<uint8_t> data = RandomBytes(package::kEntryBlockSize);
    for (auto _ : state)
    {
        package::BlockDecipher(data.data(), data.size(), 0xC0FFEE);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_DecipherBlock);

void BM_Unscramble(benchmark::State& state)
{
    // The text is scrambled once, outside the timed loop; only the unscrambling is measured.
    std::string scrambled = package::ScrambleText("QuietVistas Setup: the install folder", 0x4B1E);
    uint8_t out[package::kUnscrambleMax];
    for (auto _ : state)
    {
        // The length passed is size() + 1, so the terminating null is counted. The output goes to
        // a stack buffer of kUnscrambleMax bytes.
        size_t m = package::UnscrambleString(scrambled.c_str(), out, scrambled.size() + 1, 0x4B1E);
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_Unscramble);

} // namespace

// Supplies main, which runs every case registered above.
BENCHMARK_MAIN();
