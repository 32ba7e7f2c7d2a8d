// Saving and loading whole scenes: one channel section per channel, then the links.
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <unordered_map>
#include <vector>

#include "corviel/engine.h"
#include "corviel/file_format.h"
#include "corviel/kel_channel.h"
#include "corviel/kel_channel_group.h"
#include "le_bytes.h"

namespace {

// "LINK": parent number, child number (channels in file order), link GUID, link index.
constexpr char kLinkTag[] = "LINK";
// Parent at offset 0, child at 4, GUID from 8 and index at 24, so the index follows the GUID
// directly only when kGuidBytes is 16.
constexpr std::size_t kLinkSize = 4 + 4 + corviel::kGuidBytes + 4;
// LoadScene takes the channel's type GUID from the first kGuidBytes bytes of this block in each
// channel section.
constexpr char kBaseTag[] = "BASE";

}  // namespace

bool Kel_Engine::SaveScene(KelFileSaver& saver) {
    std::unordered_map<const Kel_Channel*, std::uint32_t> numbers;
    numbers.reserve(entries_.size());
    // A channel's number is its position in entries_, the same order its section is written in, so
    // on load it matches its place in `loaded`.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        numbers.emplace(entries_[i].channel.get(), static_cast<std::uint32_t>(i));
    }
    for (const Entry& entry : entries_) {
        if (!saver.SaveChannelSection(*entry.channel)) {
            // A channel that fails without recording a reason gets a generic one, so the saver
            // reports failure afterward.
            if (saver.Ok()) saver.SetFailed("a channel failed to save");
            return false;
        }
    }
    // Walking the links for the file is no evaluation: keep it from the lookup observer.
    struct Quiet {
        Kel_Engine& engine;
        KelLookupObserver observer;
        ~Quiet() {
            engine.lookupObserver_ = observer;
        }
    } quiet{*this, lookupObserver_};
    lookupObserver_ = nullptr;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Kel_Channel& parent = *entries_[i].channel;
        for (int position = 0; position < parent.GetChildCount(); ++position) {
            ChildInfo info{};
            parent.GetChildInfo(position, &info);
            const auto child = numbers.find(parent.GetChild(position));
            // Every child must belong to this engine; a link to any other channel fails the whole
            // save.
            if (child == numbers.end()) {
                saver.SetFailed("a link to a channel the engine does not own");
                return false;
            }
            unsigned char block[kLinkSize];
            corviel::PutU32(block, static_cast<std::uint32_t>(i));
            corviel::PutU32(block + 4, child->second);
            corviel::PutGuid(block + 8, info.linkGuid);
            corviel::PutU32(block + 24, static_cast<std::uint32_t>(info.linkIndex));
            if (!saver.SaveTag(kLinkTag) || !saver.SaveBlockSize(kLinkSize) ||
                !saver.SaveDataToFile(block, kLinkSize)) {
                return false;
            }
        }
    }
    // Reports any failure the saver recorded while writing the link blocks.
    return saver.Ok();
}

bool Kel_Engine::SaveSceneToFile(const char* path) {
    KelFileSaver saver;
    // The file is written only after the whole scene was put into the saver.
    return SaveScene(saver) && saver.SaveToFile(path);
}

bool Kel_Engine::LoadScene(KelFileLoader& loader) {
    // A loader whose open or an earlier read failed is refused before anything is created.
    if (!loader.Ok()) return false;
    std::vector<Kel_Channel*> loaded;
    Kel_ChannelGroup group;
    // All or nothing: a failure removes what this load added, in one sweep (one removal at a
    // time would scan every channel for each).
    auto undo = [&] {
        RemoveChannels(loaded);
        return false;
    };

    // The top-level cursor is rewound so channel sections are found from the start, whatever was
    // read before.
    loader.RewindSection();
    while (loader.EnterChannel()) {
        // A section without a type block, or with one too short to hold a GUID, aborts; the
        // section is left first so the loader is back at the top level.
        if (!loader.GetInfoIfTag(kBaseTag) || loader.GetTagDataSize() < corviel::kGuidBytes) {
            loader.LeaveChannel();
            return undo();
        }
        const GUID type = corviel::GetGuid(loader.GetTagData().data());
        // Rewinding inside the section lets LoadChannel read the type block and the rest from the
        // start.
        loader.RewindSection();
        Kel_Channel* channel = CreateChannel(type);
        if (channel == nullptr) {
            loader.LeaveChannel();
            return undo();
        }
        // Recorded before loading, so a channel that fails its own load is removed by undo too.
        loaded.push_back(channel);
        // One group is passed to every channel of this load.
        const bool ok = group.Add(channel) && channel->LoadChannel(loader, &group);
        loader.LeaveChannel();
        if (!ok || !loader.Ok()) return undo();
    }

    // Links are read only after every channel exists; each GetInfoIfTag moves the cursor past the
    // block it found, so the loop steps through the link blocks in file order.
    loader.RewindSection();
    while (loader.GetInfoIfTag(kLinkTag)) {
        unsigned char block[kLinkSize];
        if (!loader.CopyTagDataToPointer(block, kLinkSize)) return undo();
        const std::uint32_t parent = corviel::GetU32(block);
        const std::uint32_t child = corviel::GetU32(block + 4);
        const GUID linkGuid = corviel::GetGuid(block + 8);
        const auto linkIndex = static_cast<std::int32_t>(corviel::GetU32(block + 24));
        // Numbers index `loaded`: with three channels loaded, a parent or child number of 3 or
        // more fails the load.
        if (parent >= loaded.size() || child >= loaded.size()) return undo();
        Kel_Channel* p = loaded[parent];
        Kel_Channel* c = loaded[child];
        // A negative index with a null GUID is stored for a plain link; any other pair is passed
        // on as given.
        const bool linked = linkIndex < 0 && linkGuid == kGuidNull
                                ? p->LinkChild(c)
                                : p->LinkChild(c, linkGuid, linkIndex);
        if (!linked) return undo();
    }
    // Only a scene where every channel and every link loaded stays in the engine.
    return true;
}

bool Kel_Engine::LoadSceneFromFile(const char* path) {
    KelFileLoader loader;
    return loader.OpenFile(path) && LoadScene(loader);
}
