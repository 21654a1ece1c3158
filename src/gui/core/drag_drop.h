// Drag and drop: files dropped on a window, and typed data dragged from one control to another.
#pragma once

#include "gui/core/view.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tolvane {

class DropFilter;
class LWindowBase;

// A small number that stands for a MIME type. 0 is no type.
using DataTypeId = uint32_t;

// Paths of local files ('hfs ').
inline constexpr DataTypeId kFileListType = 0x68667320;

// A name that is new gets the next free number.
DataTypeId GetDataTypeId(std::string_view name);
// Empty for an unknown id.
std::string GetDataTypeName(DataTypeId id);

// Paths in the order in which the source lists them. A file of another computer comes as its URL, which begins with
// kRemoteFilePrefix, so that it is never taken for the file of that path on this one.
inline constexpr std::string_view kRemoteFilePrefix = "file://";
using DraggedFileList = std::vector<std::string>;
using DropPayload = std::variant<DraggedFileList, std::vector<uint8_t>>;

// Follows a drag over a view and takes the drop. Positions are pixels in the window's client area.
class LDropTarget {
public:
    explicit LDropTarget(DataTypeId acceptedType) : m_acceptedType(acceptedType) {}
    LDropTarget(const LDropTarget&) = delete;
    LDropTarget& operator=(const LDropTarget&) = delete;
    virtual ~LDropTarget() { Detach(); }

    // A view also gets the drags that the controls inside it refuse.
    void AttachToView(LWindowBase& window, ViewHandle view);
    void Detach();

    DataTypeId GetDataType() const { return m_acceptedType; }

    virtual bool AcceptsType(DataTypeId type) const { return type == m_acceptedType; }
    virtual void OnDragEnter(int /*x*/, int /*y*/) {}
    virtual void OnDragOver(int /*x*/, int /*y*/) {}
    virtual void OnDragLeave() {}
    // Runs after the source has been told that the drag is over, so it may take its time or open a dialog.
    virtual void OnDrop(DataTypeId type, const DropPayload& payload, int x, int y) = 0;

private:
    DataTypeId m_acceptedType;
    DropFilter* m_filter = nullptr; // deletes itself after Detach, as an event may be passing through it
};

// Receives the files that are dropped anywhere on a window.
class LDragDropHandler : private LDropTarget {
public:
    LDragDropHandler() : LDropTarget(kFileListType) {}

    void Attach(LWindowBase& window);
    using LDropTarget::Detach;

    // Never called with an empty list.
    virtual void OnDropFiles(const DraggedFileList& paths) = 0;

private:
    void OnDrop(DataTypeId type, const DropPayload& payload, int x, int y) final;
};

// Starts drags from a view.
class LDragSource {
public:
    // Returns when the drag is over: true when the data was dropped on something that took it.
    bool Drag(ViewHandle view, DataTypeId type, std::span<const uint8_t> data);
    // Calls off a drag in progress.
    void EndSession();

private:
    bool m_dragging = false;
};

// Whether an extension, given with its dot and in any letter case, is that of a sound or video file.
bool IsKnownMediaExtension(std::string_view extension);

} // namespace tolvane
