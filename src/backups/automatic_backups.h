#pragma once
// The backups taken without the operator: one when the plug-in is enabled,
// then one at the first event of each new local day. Each runs on a worker
// thread, one at a time, on PluginDb() into the configuration directory. The
// worker never calls the host: why a backup failed waits for the event thread
// to collect it.
#include <string>
#include <vector>

#include "platform/clock.h"

namespace quorvel {

// Starts a backup dated `now` (EventEnable) and from then on watches the day.
// False when one is still running: the next new-day check starts one then.
bool StartAutomaticBackup(const LocalDateTime& now);
// Starts one when `now` falls on another day than the last one started, none
// is running and the day is being watched. Cheap when nothing is due.
bool StartAutomaticBackupOnNewDay(const LocalDateTime& now);
// Why the automatic backups that ended since the last call failed, oldest
// first. A backup given up because the plug-in stops is not a failure.
std::vector<std::string> TakeAutomaticBackupFailures();
// Whether one written in full ended since the last call.
bool TakeAutomaticBackupSuccess();
// Waits for a running automatic backup to end.
void JoinAutomaticBackup();
// Stops watching the day and waits for a running backup to end (after
// StopBackups() it ends at its next step).
void EndAutomaticBackups();

}  // namespace quorvel
