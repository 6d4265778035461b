#pragma once
// The application object: the process-wide things that exist once (settings
// record, platform and dialogs seams, SQL buffers, data modules) reached from
// one place. main() creates it once; tests create one per test with fakes.

#include "platform/LocalConfig.h"
#include "settings/WorkstationSettings.h"

#include <QStringList>
#include <memory>

namespace qmr {

class Platform;
class Dialogs;
class TsData;
class TcfgData;
class TcData;
class TgData;
class TmData;
class TtData;

inline constexpr const char *ApplicationTitle = "QUORVEX Machine Registration";

class AppContext {
public:
    AppContext(Platform &platform, Dialogs &dialogs);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    // The context of this process (the most recently created one still alive).
    static AppContext &current();
    static bool exists();

    Platform &platform;
    Dialogs &dialogs;
    WorkstationSettings settings;
    // Linux-only settings (ODBC driver name, default SQL credentials).
    LocalConfig config;

    // The two SQL batch buffers of the session modules, one line per entry.
    QStringList SQLMemo1;
    QStringList SQLMemo2;

    // Data modules, created by createDataModules() in their fixed order.
    void createDataModules();
    TsData *sData() const { return sData_.get(); }
    TcfgData *cfgData() const { return cfgData_.get(); }
    TcData *cData() const { return cData_.get(); }
    TgData *gData() const { return gData_.get(); }
    TmData *mData() const { return mData_.get(); }
    TtData *tData() const { return tData_.get(); }

    // Set by the System Error window's terminate button: the program ends when
    // control returns to the main loop, and every further modal window closes at once.
    bool terminateRequested = false;

private:
    std::unique_ptr<TsData> sData_;
    std::unique_ptr<TcfgData> cfgData_;
    std::unique_ptr<TcData> cData_;
    std::unique_ptr<TgData> gData_;
    std::unique_ptr<TmData> mData_;
    std::unique_ptr<TtData> tData_;
    AppContext *previous_ = nullptr;
};

// Shorthands for the current context.
inline AppContext &ctx() { return AppContext::current(); }
inline WorkstationSettings &settings() { return AppContext::current().settings; }

} // namespace qmr
