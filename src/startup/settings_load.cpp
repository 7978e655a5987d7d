/*
 * Settings_Load puts a card-terminal address still waiting into the settings file, reads that file
 * into gSettings and logs what it finds. Register_LoadDataAndSettings opens the tables, then
 * builds the indexes only when the settings loaded.
 */
#include "startup/settings_load.h"

#include "config/settings.h"
#include "config/special_operations.h"
#include "data/indexes.h"
#include "data/log.h"
#include "data/master_files.h"

namespace tarvo {

SettingsLoad Settings_Load() {
    SettingsLoad out;
    const std::string path = gConstants.paths.gFilesPath + ".SET";
    // The card terminal's address set during a session the last run did not
    // see to its end.
    const TerminalIPMerge waiting = TerminalIP_MergeWaiting(path);
    if (waiting.waited)
        ProgramLog().Write(1, "Card terminal address " + waiting.address +
                                  (waiting.ok ? " set during the last run's session: put in the settings file"
                                              : " set during the last run's session cannot be put in the settings "
                                                "file"));
    SetupReadResult r = Setup_Read(path, gSettings);
    // On a failed read the result keeps ok false and carries the message for the caller, and the
    // remaining checks are skipped.
    if (!r.ok) {
        ProgramLog().Write(1, "Setup_Read: " + r.detail);
        ProgramLog().Write(1, r.message);
        out.message = r.message;
        return out;
    }
    // Setup_Read has just overwritten gSettings, so an address that could not be merged is applied
    // again to stay in force.
    if (waiting.waited && !waiting.ok) gSettings.gTerminalIP = waiting.address;  // still waiting, still in force
    // A language outside 1 and 2 is only logged, and the value is left as read.
    if (gSettings.gLanguage != 1 && gSettings.gLanguage != 2)
        ProgramLog().Write(1, "Setup_Read: language setting " + std::to_string(gSettings.gLanguage) +
                                  " is neither 1 nor 2, English texts are used");
    for (const std::string& line : Special_Operations(gSettings, gConstants.tables).logLines)
        ProgramLog().Write(1, line);
    out.ok = true;
    return out;
}

SettingsLoad Register_LoadDataAndSettings() {
    OpenTables();
    SettingsLoad r = Settings_Load();
    // The indexes use the sort settings, so they are built only after the settings load.
    if (!r.ok) return r;
    Indexes_Build(gSettings.gSortProducts, gSettings.gSortClients);
    return r;
}

}  // namespace tarvo
