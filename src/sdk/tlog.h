#pragma once
// The publisher's log lines: the engine's log with the "[Tarvok]->" prefix.
#include <string>
#include <string_view>

#include "engine/log.h"

namespace game {

class TLog {
  public:
    static void Log(std::string_view text) { engine::Log::Info(Prefixed(text)); }
    static void LogWarning(std::string_view text) { engine::Log::Warning(Prefixed(text)); }
    static void LogError(std::string_view text) { engine::Log::Error(Prefixed(text)); }

  private:
    static std::string Prefixed(std::string_view text) { return "[Tarvok]->" + std::string(text); }
};

}  // namespace game
