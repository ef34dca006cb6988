// espeak-ng direct, the voice used when no speech server answers. The
// library is loaded only when this voice is first opened, so a machine
// without it starts as well as any other (the voice is then just not there).
// It plays on its own thread (espeak-ng's asynchronous mode), so a text is
// handed over at once and a cancel cuts it off; whether the audio device
// opens at all is tried first with a blank spoken synchronously, which is
// where the library reports a missing device.
#include <espeak-ng/espeak_ng.h>

#include <cstdlib>
#include <string>

#include "platform/shared_library.h"
#include "platform/speech_output.h"

namespace {

struct EspeakApi {
  bool lib = false;  // loaded (it stays loaded for the rest of the run)
  void (*InitializePath)(const char*);
  espeak_ng_STATUS (*Initialize)(espeak_ng_ERROR_CONTEXT*);
  espeak_ng_STATUS (*InitializeOutput)(espeak_ng_OUTPUT_MODE, int, const char*);
  espeak_ng_STATUS (*SetVoiceByName)(const char*);
  espeak_ng_STATUS (*Synthesize)(const void*, size_t, unsigned int, espeak_POSITION_TYPE, unsigned int,
                                 unsigned int, unsigned int*, void*);
  espeak_ng_STATUS (*Cancel)();
  espeak_ng_STATUS (*Synchronize)();
  espeak_ng_STATUS (*Terminate)();
  espeak_ng_STATUS (*SetParameter)(espeak_PARAMETER, int, int);
  int (*GetParameter)(espeak_PARAMETER, int);
  void (*SetSynthCallback)(t_espeak_callback*);

  bool load(std::string* err) {
    if (lib) return true;
    SharedLibrary l;
    if (!l.open("libespeak-ng.so.1", "espeak-ng", err)) return false;
    l.get(InitializePath, "espeak_ng_InitializePath");
    l.get(Initialize, "espeak_ng_Initialize");
    l.get(InitializeOutput, "espeak_ng_InitializeOutput");
    l.get(SetVoiceByName, "espeak_ng_SetVoiceByName");
    l.get(Synthesize, "espeak_ng_Synthesize");
    l.get(Cancel, "espeak_ng_Cancel");
    l.get(Synchronize, "espeak_ng_Synchronize");
    l.get(Terminate, "espeak_ng_Terminate");
    l.get(SetParameter, "espeak_ng_SetParameter");
    l.get(GetParameter, "espeak_GetParameter");
    l.get(SetSynthCallback, "espeak_SetSynthCallback");
    if (!l.complete("espeak-ng", err)) return false;
    lib = true;
    return true;
  }
};

EspeakApi& api() {
  static EspeakApi a;
  return a;
}

// ZARO_ESPEAK_AUDIO=none: the voice is made but not played (a machine
// without a sound card, and the tests).
int discard(short*, int, espeak_EVENT*) { return 0; }

constexpr int kRateMin = 80, kRateNormal = 175, kRateMax = 450;

class EspeakOutput : public SpeechOutput {
 public:
  ~EspeakOutput() override { close(); }
  const char* name() const override { return "espeak"; }

  bool open(std::string* err) override {
    close();
    EspeakApi& e = api();
    if (!e.load(err)) return false;
    e.InitializePath(nullptr);
    if (e.Initialize(nullptr) != ENS_OK) {
      *err = "espeak-ng did not start (its data is missing?)";
      return false;
    }
    initialized_ = true;
    const char* audio = std::getenv("ZARO_ESPEAK_AUDIO");
    if (audio && std::string(audio) == "none") {
      e.SetSynthCallback(discard);
      if (e.InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK || e.SetVoiceByName("ja") != ENS_OK) {
        *err = "espeak-ng has no Japanese voice";
        close();
        return false;
      }
      return true;
    }
    if (e.InitializeOutput(static_cast<espeak_ng_OUTPUT_MODE>(ENOUTPUT_MODE_SYNCHRONOUS | ENOUTPUT_MODE_SPEAK_AUDIO),
                           0, nullptr) != ENS_OK ||
        e.SetVoiceByName("ja") != ENS_OK) {
      *err = "espeak-ng has no Japanese voice";
      close();
      return false;
    }
    if (e.Synthesize(" ", 2, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr) != ENS_OK) {
      *err = "espeak-ng cannot open the audio device";
      close();
      return false;
    }
    if (e.InitializeOutput(ENOUTPUT_MODE_SPEAK_AUDIO, 0, nullptr) != ENS_OK) {
      *err = "espeak-ng cannot play";
      close();
      return false;
    }
    return true;
  }

  bool say(const std::string& utf8, std::string* err) override {
    if (!initialized_) {
      *err = "not open";
      return false;
    }
    if (utf8.empty()) return true;
    espeak_ng_STATUS s = api().Synthesize(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0,
                                          espeakCHARS_UTF8, nullptr, nullptr);
    if (s != ENS_OK) {
      *err = "espeak-ng refused a text (status " + std::to_string(static_cast<int>(s)) + ")";
      return false;
    }
    return true;
  }

  bool cancel(std::string*) override {
    if (initialized_) api().Cancel();
    return true;
  }

  // The settings as the speech server has them (-100 .. 100), mapped to
  // words per minute (80 .. 175 .. 450) and pitch (0 .. 50 .. 100).
  bool get_settings(int* rate, int* pitch) override {
    if (!initialized_) return false;
    int wpm = api().GetParameter(espeakRATE, 1);
    int p = api().GetParameter(espeakPITCH, 1);
    *rate = wpm < kRateNormal ? (wpm - kRateNormal) * 100 / (kRateNormal - kRateMin)
                              : (wpm - kRateNormal) * 100 / (kRateMax - kRateNormal);
    *pitch = (p - 50) * 2;
    return true;
  }

  void set_settings(int rate, int pitch) override {
    if (!initialized_) return;
    rate = rate < -100 ? -100 : rate > 100 ? 100 : rate;
    pitch = pitch < -100 ? -100 : pitch > 100 ? 100 : pitch;
    int wpm = kRateNormal + (rate < 0 ? rate * (kRateNormal - kRateMin) / 100 : rate * (kRateMax - kRateNormal) / 100);
    api().SetParameter(espeakRATE, wpm, 0);
    api().SetParameter(espeakPITCH, 50 + pitch / 2, 0);
  }

  // What was handed over is still said, up to the time given.
  void finish(int ms) override {
    // espeak-ng's Synchronize has no time limit: the worker's own deadline
    // covers it (the program does not wait past it).
    if (initialized_ && ms > 0) api().Synchronize();
  }

 private:
  void close() {
    if (initialized_) api().Terminate();
    initialized_ = false;
  }
  bool initialized_ = false;
};

}  // namespace

std::unique_ptr<SpeechOutput> make_espeak_output() {
  return std::make_unique<EspeakOutput>();
}
