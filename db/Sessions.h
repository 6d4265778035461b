#pragma once
// The session modules: one process-wide instance each, each owning its SQL
// Server connections and query objects.

namespace qmr {

class AppContext;

class TcfgData {
public:
    explicit TcfgData(AppContext &context) : context_(context) {}
private:
    AppContext &context_;
};

class TcData {
public:
    explicit TcData(AppContext &context) : context_(context) {}
private:
    AppContext &context_;
};

class TgData {
public:
    explicit TgData(AppContext &context) : context_(context) {}
private:
    AppContext &context_;
};

class TmData {
public:
    explicit TmData(AppContext &context) : context_(context) {}
private:
    AppContext &context_;
};

class TtData {
public:
    explicit TtData(AppContext &context) : context_(context) {}
private:
    AppContext &context_;
};

} // namespace qmr
