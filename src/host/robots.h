#pragma once
// The robot that last brought a chat event since the plug-in was enabled: the
// one to speak through when nothing else names a robot (an order taken before
// orders kept their robot). Safe from any thread.
#include <string>

namespace quorvel {

void NoteRobotSpoke(const std::string& robotWxid);
// "" when no robot has spoken since the last enable.
std::string LastRobotSpoke();
// At enable and stop: a robot heard before may no longer be logged in.
void ForgetRobots();

}  // namespace quorvel
