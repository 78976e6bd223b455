#pragma once
// What the save store needs of the backend client to fetch the server's copy
// of the save. The backend client registers itself with
// TankPrefs::SetCloudSaveService; until then no copy is ever fetched.
#include <functional>
#include <string>

#include "engine/object.h"

namespace game {

// The server's answer to a save fetch.
struct CloudSaveAnswer {
    static constexpr int Ok = 0;
    static constexpr int DataNotFound = 6;

    int error = Ok;  // the backend's error number
    std::string message;
    std::string saveData;  // Base64 of the unscrambled JSON of the store
};

class CloudSaveService {
  public:
    virtual ~CloudSaveService() = default;
    // The backend client's component; the fetch routine runs on it and ends
    // with it. nullptr while there is none.
    virtual engine::Component* RoutineOwner() = 0;
    // A valid server session exists.
    virtual bool IsAuthenticated() = 0;
    // Asks for the server's copy. `answer` runs on the main thread when the
    // answer arrives (possibly never).
    virtual void FetchSaveGame(std::function<void(const CloudSaveAnswer&)> answer) = 0;
};

}  // namespace game
