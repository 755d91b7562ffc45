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
uint32_t random31()
{
    uint32_t a = uint32_t(platform::crt_rand());
    uint32_t b = uint32_t(platform::crt_rand());
    uint32_t c = uint32_t(platform::crt_rand());
    return a * 65536u + b * 2u + (c & 1u);
}

// Rounded toward zero; NaN gives 0 and values beyond the 32-bit range the
// nearest end of it.
int32_t truncToInt(float f)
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

void registerMathBuiltins(BuiltinRegistry& r)
{
    r.add(-1000, "Randomize", W, [](BuiltinCall& c) { platform::crt_srand(c.wordArg(0)); });
    r.add(-1001, "Random", 0, [](BuiltinCall& c) { c.r0 = random31(); });
    r.add(-1002, "Random", W, [](BuiltinCall& c) {
        uint32_t range = c.wordArg(0) + 1u; // n = -1 asks for the whole 32-bit range
        uint32_t v = random31();
        c.r0 = range == 0 ? v : v % range;
    });
    r.add(-1003, "Time", 0, [](BuiltinCall& c) { c.returnInt(int32_t(std::time(nullptr))); });
    r.add(-1004, "Milliseconds", 0, [](BuiltinCall& c) { c.returnInt(int32_t(platform::processMillis())); });
    r.add(-1005, "Debug", W,
          [](BuiltinCall& c) { script::SendEngineMessage("Debug -- " + std::to_string(c.intArg(0))); });
    r.add(-2000, "xSleep", W, [](BuiltinCall& c) {
        int32_t ms = c.intArg(0);
        c.postRequest(kRequestSleep, ms < 0 ? 0 : ms);
    });
    r.add(-3600, "Sin", W, [](BuiltinCall& c) { c.returnFloat(std::sin(c.floatArg(0))); });
    r.add(-3601, "Cos", W, [](BuiltinCall& c) { c.returnFloat(std::cos(c.floatArg(0))); });
    r.add(-3602, "Sqrt", W, [](BuiltinCall& c) { c.returnFloat(std::sqrt(c.floatArg(0))); });
    r.add(-3603, "Trunc", W, [](BuiltinCall& c) { c.returnInt(truncToInt(c.floatArg(0))); });
    r.add(-3604, "fRandom", 0, [](BuiltinCall& c) {
        // r / 2^31 rounded to a float can reach 1.0; keep the result below 1.
        float f = float(double(random31()) / 2147483648.0);
        c.returnFloat(f < 1.0f ? f : std::nextafter(1.0f, 0.0f));
    });
    r.add(-3605, "Real", W, [](BuiltinCall& c) { c.returnFloat(float(c.intArg(0))); });
}

} // namespace vm
