#pragma once
// The application object: the process-wide things that exist once (settings
// record, platform, dialogs and message-window seams, SQL buffers, data
// modules) reached from one place. main() creates it once; tests create one per
// test with fakes. New code should take the context (or the one seam it needs)
// as a parameter; ctx() is for the routines whose signatures are fixed.

#include "core/WorkstationSettings.h"
#include "platform/LocalConfig.h"

#include <QStringList>
#include <memory>

namespace qmr {

class Platform;
class Dialogs;
class MessageWindows;
class TsData;
class TcfgData;
class TcData;
class TgData;
class TmData;
class TtData;

inline constexpr const char *ApplicationTitle = "QUORVEX Machine Registration";

// The data modules, created by the layer that knows them (the GUI layer's
// CreateDataModules) and owned by the context. The owner's destructor closes
// them in the reverse of their creation order.
class DataModules {
public:
    virtual ~DataModules() = default;
    TsData *sData = nullptr;
    TcfgData *cfgData = nullptr;
    TcData *cData = nullptr;
    TgData *gData = nullptr;
    TmData *mData = nullptr;
    TtData *tData = nullptr;
};

class AppContext {
public:
    AppContext(Platform &platform, Dialogs &dialogs, MessageWindows &messageWindows);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    // The context of this process (the most recently created one still alive).
    // Calling it with no live context is a programming error and aborts the
    // program with a message in every build.
    static AppContext &current();
    static bool exists();

    Platform &platform;
    Dialogs &dialogs;
    MessageWindows &messageWindows;
    WorkstationSettings settings;
    // Linux-only settings (ODBC driver name, default SQL credentials).
    LocalConfig config;

    // The two SQL batch buffers of the session modules, one line per entry.
    QStringList SQLMemo1;
    QStringList SQLMemo2;

    void setDataModules(std::unique_ptr<DataModules> modules);
    TsData *sData() const { return modules_ ? modules_->sData : nullptr; }
    TcfgData *cfgData() const { return modules_ ? modules_->cfgData : nullptr; }
    TcData *cData() const { return modules_ ? modules_->cData : nullptr; }
    TgData *gData() const { return modules_ ? modules_->gData : nullptr; }
    TmData *mData() const { return modules_ ? modules_->mData : nullptr; }
    TtData *tData() const { return modules_ ? modules_->tData : nullptr; }

    // Set by the System Error window's terminate button: the program ends when
    // control returns to the main loop, and every further modal window closes at once.
    bool terminateRequested = false;

private:
    std::unique_ptr<DataModules> modules_;
    AppContext *previous_ = nullptr;
};

// Shorthands for the current context.
inline AppContext &ctx() { return AppContext::current(); }
inline WorkstationSettings &settings() { return AppContext::current().settings; }

} // namespace qmr
