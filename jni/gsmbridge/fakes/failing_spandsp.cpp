// A fake of spandsp's GSM 06.10 entry points whose gsm0610_init fails on
// a chosen call, as it does when memory runs out.
#include <stdint.h>

#include <spandsp/telephony.h>
#include <spandsp/gsm0610.h>

int failingInitCall = 0;

namespace {
int initCalls = 0;
gsm0610_state_t* const kState = reinterpret_cast<gsm0610_state_t*>(16);
}  // namespace

extern "C" {
gsm0610_state_t* gsm0610_init(gsm0610_state_t*, int) { return ++initCalls == failingInitCall ? nullptr : kState; }
int gsm0610_release(gsm0610_state_t*) { return 0; }
int gsm0610_free(gsm0610_state_t*) { return 0; }
int gsm0610_encode(gsm0610_state_t*, uint8_t*, const int16_t*, int) { return 0; }
int gsm0610_decode(gsm0610_state_t*, int16_t*, const uint8_t*, int) { return 0; }
}
