#include "app/DataModules.h"

#include "app/TsData.h"
#include "core/AppContext.h"
#include "db/Sessions.h"

#include <memory>

namespace qmr {

namespace {
// Owns the modules; members are destroyed in reverse order, so the session
// modules close before the styles module and in the reverse of their creation.
class OwnedDataModules : public DataModules {
public:
    explicit OwnedDataModules(AppContext &context)
        : s_(std::make_unique<TsData>()),
          cfg_(std::make_unique<TcfgData>(context)),
          c_(std::make_unique<TcData>(context)),
          g_(std::make_unique<TgData>(context)),
          m_(std::make_unique<TmData>(context)),
          t_(std::make_unique<TtData>(context))
    {
        sData = s_.get();
        cfgData = cfg_.get();
        cData = c_.get();
        gData = g_.get();
        mData = m_.get();
        tData = t_.get();
    }

private:
    std::unique_ptr<TsData> s_;
    std::unique_ptr<TcfgData> cfg_;
    std::unique_ptr<TcData> c_;
    std::unique_ptr<TgData> g_;
    std::unique_ptr<TmData> m_;
    std::unique_ptr<TtData> t_;
};
} // namespace

void CreateDataModules(AppContext &context)
{
    context.setDataModules(std::make_unique<OwnedDataModules>(context));
}

} // namespace qmr
