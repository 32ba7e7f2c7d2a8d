// Child channels that record every call the operator makes on them, in one
// shared log, so a test sees which values were read, how often and in which
// order. Each can also claim another interface GUID than its own kind's.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "corviel/channel_kinds.h"
#include "corviel/rux_matrix_channel.h"
#include "mx/mx.h"

namespace plugintest {

// Fixed capacity: recording allocates nothing.
class CallLog {
  public:
    static constexpr int kNoArg = -0x7fffffff;

    void Add(const char* channel, const char* call, int arg = kNoArg) noexcept {
        if (count_ < entries_.size()) entries_[count_] = Entry{channel, call, arg};
        ++count_;
    }
    void Clear() noexcept {
        count_ = 0;
    }
    // "A.matrix", "X.index(3)", ... in call order.
    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < count_ && i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            std::string s = std::string(e.channel) + "." + e.call;
            if (e.arg != kNoArg) s += "(" + std::to_string(e.arg) + ")";
            out.push_back(s);
        }
        return out;
    }

  private:
    struct Entry {
        const char* channel;
        const char* call;
        int arg;
    };
    std::array<Entry, 64> entries_{};
    std::size_t count_ = 0;
};

// Records GetChannelType as "<name>.type"; may claim another interface GUID.
template <class Kind>
class Recording : public Kind {
  public:
    Recording(CallLog& log, const char* name) : log_(&log), name_(name) {}

    ChannelType GetChannelType() override {
        Record("type");
        ChannelType type = Kind::GetChannelType();
        if (claims_) type.interfaceGuid = claimed_;
        return type;
    }
    void ClaimInterface(const GUID& guid) {
        claimed_ = guid;
        claims_ = true;
    }

  protected:
    void Record(const char* call, int arg = CallLog::kNoArg) {
        log_->Add(name_, call, arg);
    }

  private:
    CallLog* log_;
    const char* name_;
    GUID claimed_{};
    bool claims_ = false;
};

class RecordingMatrixChannel : public Recording<Rux_MatrixChannel> {
  public:
    RecordingMatrixChannel(CallLog& log, const char* name, const MXMATRIX& value)
        : Recording(log, name), value_(value) {}
    MXMATRIX GetMatrix() override {
        Record("matrix");
        return value_;
    }

  private:
    MXMATRIX value_;
};

class RecordingVectorChannel : public Recording<Kel_VectorChannel> {
  public:
    RecordingVectorChannel(CallLog& log, const char* name, const MXVECTOR3& value)
        : Recording(log, name), value_(value) {}
    MXVECTOR3 GetVector() override {
        Record("vector");
        return value_;
    }

  private:
    MXVECTOR3 value_;
};

class RecordingScalarChannel : public Recording<Kel_ScalarChannel> {
  public:
    RecordingScalarChannel(CallLog& log, const char* name, float value)
        : Recording(log, name), value_(value) {}
    float GetScalar() override {
        Record("scalar");
        return value_;
    }

  private:
    float value_;
};

// Answers every index with the same matrix and records the index asked for.
class RecordingIndexedMatrixChannel : public Recording<Kel_IndexedMatrixChannel> {
  public:
    RecordingIndexedMatrixChannel(CallLog& log, const char* name, const MXMATRIX& value)
        : Recording(log, name), value_(value) {}
    MXMATRIX GetMatrixForIndex(int index) override {
        Record("index", index);
        return value_;
    }

  private:
    MXMATRIX value_;
};

// The engine's device channel, recording its three queries.
class RecordingDeviceChannel : public Recording<Kel_DeviceChannel> {
  public:
    RecordingDeviceChannel(CallLog& log, const char* name) : Recording(log, name) {}
    IRenderDevice* GetDevice() override {
        Record("device");
        return Kel_DeviceChannel::GetDevice();
    }
    MXMATRIX GetCameraMatrix() override {
        Record("camera");
        return Kel_DeviceChannel::GetCameraMatrix();
    }
    MXMATRIX GetMatrix() override {
        Record("matrix");
        return Kel_DeviceChannel::GetMatrix();
    }
};

}  // namespace plugintest
