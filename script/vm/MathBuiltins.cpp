// Built-ins -1000 .. -1005 (random numbers, time, debug), -2000 (sleep) and
// -3600 .. -3605 (float functions). The random numbers come from this
// thread's runtime generator (platform/Random.h).
#include "script/vm/BuiltinRegistry.h"
#include "platform/ProcessClock.h"

#include "platform/Random.h"
#include "script/compiler/Error.h"

#include <cmath>
#include <ctime>

namespace vm {

namespace {

constexpr uint32_t W = 4;

// A 31-bit value from three draws a, b, c (each 0 .. 32767).
uint32_t Random31()
{
    uint32_t a = uint32_t(platform::crt_rand());
    uint32_t b = uint32_t(platform::crt_rand());
    uint32_t c = uint32_t(platform::crt_rand());
    return a * 65536u + b * 2u + (c & 1u);
}

// Rounded toward zero; NaN gives 0 and values beyond the 32-bit range the
// nearest end of it.
int32_t TruncToInt(float f)
{
    if (std::isnan(f))
    {
        return 0;
    }
    if (f >= 2147483648.0f)
    {
        return INT32_MAX;
    }
    if (f < -2147483648.0f)
    {
        return INT32_MIN;
    }
    return int32_t(f);
}

} // namespace

void RegisterMathBuiltins(BuiltinRegistry& r)
{
    r.Add(-1000, "Randomize", W, [](BuiltinCall& c) { platform::crt_srand(c.WordArg(0)); });
    r.Add(-1001, "Random", 0, [](BuiltinCall& c) { c.r0 = Random31(); });
    r.Add(-1002, "Random", W, [](BuiltinCall& c) {
        uint32_t range = c.WordArg(0) + 1u; // n = -1 asks for the whole 32-bit range
        uint32_t v = Random31();
        c.r0 = range == 0 ? v : v % range;
    });
    r.Add(-1003, "Time", 0, [](BuiltinCall& c) { c.ReturnInt(int32_t(std::time(nullptr))); });
    r.Add(-1004, "Milliseconds", 0, [](BuiltinCall& c) { c.ReturnInt(int32_t(platform::ProcessMillis())); });
    r.Add(-1005, "Debug", W,
          [](BuiltinCall& c) { script::SendEngineMessage("Debug -- " + std::to_string(c.IntArg(0))); });
    r.Add(-2000, "xSleep", W, [](BuiltinCall& c) {
        int32_t ms = c.IntArg(0);
        c.PostRequest(kRequestSleep, ms < 0 ? 0 : ms);
    });
    r.Add(-3600, "Sin", W, [](BuiltinCall& c) { c.ReturnFloat(std::sin(c.FloatArg(0))); });
    r.Add(-3601, "Cos", W, [](BuiltinCall& c) { c.ReturnFloat(std::cos(c.FloatArg(0))); });
    r.Add(-3602, "Sqrt", W, [](BuiltinCall& c) { c.ReturnFloat(std::sqrt(c.FloatArg(0))); });
    r.Add(-3603, "Trunc", W, [](BuiltinCall& c) { c.ReturnInt(TruncToInt(c.FloatArg(0))); });
    r.Add(-3604, "fRandom", 0, [](BuiltinCall& c) {
        // r / 2^31 rounded to a float can reach 1.0; keep the result below 1.
        float f = float(double(Random31()) / 2147483648.0);
        c.ReturnFloat(f < 1.0f ? f : std::nextafter(1.0f, 0.0f));
    });
    r.Add(-3605, "Real", W, [](BuiltinCall& c) { c.ReturnFloat(float(c.IntArg(0))); });
}

} // namespace vm
