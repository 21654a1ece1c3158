/*
 * Carries data between views by drag and drop, and numbers the data types by name. For incoming
 * drags, a target puts a DropFilter on a view; the filter chooses a type on entry, reports the
 * movement, and on a drop copies the data and posts the OnDrop call to the main thread. For
 * outgoing drags, LDragSource wraps the data in a QDrag and waits for its end. Both sides share
 * one list of type names, so an id means the same to source and target.
 */
#include "gui/core/drag_drop.h"

#include "base/main_loop.h"
#include "base/text.h"
#include "gui/core/window_base.h"
#include "gui/widgets/native_control.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QSysInfo>
#include <QUrl>
#include <QWidget>

namespace tolvane {
namespace {

constexpr std::string_view kFileListMimeType = "text/uri-list";

constexpr std::string_view kMediaExtensions[] = {
    ".3g2",  ".3gp",  ".3gpp", ".aac",  ".act",  ".aif", ".aifc", ".aiff", ".amr",  ".ape", ".asf",  ".au",   ".aud",
    ".aup",  ".avi",  ".caf",  ".cda",  ".dart", ".dct", ".ds2",  ".dss",  ".flac", ".flv", ".gsm",  ".m4a",  ".m4r",
    ".mid",  ".midi", ".mkv",  ".mod",  ".moh",  ".mov", ".mp1",  ".mp2",  ".mp3",  ".mp4", ".mpc",  ".mpeg", ".mpg",
    ".mpga", ".oga",  ".ogg",  ".opus", ".qcp",  ".ra",  ".ram",  ".raw",  ".rcd",  ".rec", ".rf64", ".rm",   ".rmj",
    ".shn",  ".smf",  ".spx",  ".voc",  ".vox",  ".w64", ".wav",  ".wma",  ".wmv",  ".wv"};

// A type's id is its position here, counted from 1.
std::vector<std::string>& RegisteredTypes()
{
    // Names are only ever appended; removing or sorting them would change the meaning of ids
    // already handed out.
    static std::vector<std::string> names;
    return names;
}

// Some file managers add this computer's name as the host.
bool IsThisComputer(const QString& host)
{
    return host.isEmpty() || host.compare(u"localhost", Qt::CaseInsensitive) == 0 ||
           host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

DraggedFileList LocalFilesOf(const QMimeData& data)
{
    DraggedFileList paths;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        // Byte for byte, since a file's name need not be UTF-8.
        const std::string path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
        paths.push_back(IsThisComputer(url.host()) ? path
                                                   : std::string(kRemoteFilePrefix) + url.host().toStdString() + path);
    }
    return paths;
}

DropPayload ReadPayload(const QMimeData& data, DataTypeId type)
{
    if (type == kFileListType)
        return LocalFilesOf(data);
    const QByteArray bytes = data.data(ToQt(GetDataTypeName(type)));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

// Turns the drag events of a view into calls of a target.
class DropFilter : public QObject {
public:
    // The filter has no parent, so it stays until Dismiss schedules its deletion.
    DropFilter(LDropTarget& target, const LWindowBase& window, QWidget& view) : m_target(&target), m_window(window)
    {
        view.setAcceptDrops(true);
        view.installEventFilter(this);
    }

    void Dismiss()
    {
        // Deletion waits for the event loop, and events or a posted drop can arrive before it.
        // Clearing the target first makes IsLive false for them.
        m_target = nullptr;
        deleteLater();
    }

protected:
    bool eventFilter(QObject* view, QEvent* event) override
    {
        const QEvent::Type kind = event->type();
        // Relies on Qt numbering DragEnter, DragMove, DragLeave and Drop consecutively. Returning
        // false leaves the event to the view.
        if (kind < QEvent::DragEnter || kind > QEvent::Drop || !IsLive())
            return false;
        // Handled before the cast below, because a leave event is not a QDropEvent. The target
        // hears of it only if the drag's type was accepted on entry.
        if (kind == QEvent::DragLeave) {
            if (std::exchange(m_type, 0) != 0)
                m_target->OnDragLeave();
            return false;
        }

        auto& drag = static_cast<QDropEvent&>(*event);
        // The type is chosen once, on entry; later moves and the drop rely on it.
        if (kind == QEvent::DragEnter)
            m_type = FindAcceptedType(drag);
        if (m_type == 0)
            return false;

        // Always a copy, whatever the source proposes: it would delete what had been moved.
        drag.setDropAction(Qt::CopyAction);
        drag.accept();
        // The position is relative to the filtered view, which may differ from the window's view,
        // so it is converted by way of the screen.
        const QPoint onScreen = static_cast<QWidget*>(view)->mapToGlobal(drag.position().toPoint());
        const QPoint point = m_window.Get()->GetView()->mapFromGlobal(onScreen);
        if (kind == QEvent::DragEnter)
            m_target->OnDragEnter(point.x(), point.y());
        else if (kind == QEvent::DragMove)
            m_target->OnDragOver(point.x(), point.y());
        else
            PostDrop(*drag.mimeData(), point);
        return true;
    }

private:
    bool IsLive() const { return m_target && m_window.GetIfOpen(); }

    DataTypeId FindAcceptedType(const QDropEvent& drag) const
    {
        // A window that waits for a dialog or a job must not change behind it.
        if (IsBlockedByModalWindow(m_window.Get()->GetView()))
            return 0;

        // Only files are taken from other programs.
        const bool ours = drag.source() != nullptr;
        // source() is null for a drag from another program. Such a drag passes only if the
        // target's own type is the file list.
        if (!(drag.possibleActions() & Qt::CopyAction) || (!ours && m_target->GetDataType() != kFileListType))
            return 0;
        // The first format that the target accepts wins, in the order in which the source lists
        // them.
        for (const QString& format : drag.mimeData()->formats()) {
            const DataTypeId type = GetDataTypeId(FromQt(format));
            if (m_target->AcceptsType(type))
                return type;
        }
        return 0;
    }

    void PostDrop(const QMimeData& data, QPoint point)
    {
        // The drag is over once it is dropped, so its type is cleared for the next one.
        const DataTypeId type = std::exchange(m_type, 0);
        // The payload is read now because the mime data is not sure to outlive the event. The
        // filter may be deleted before the posted call runs, which the QPointer detects; IsLive
        // covers a detached target or a closed window.
        PostToMainThread([self = QPointer(this), type, payload = ReadPayload(data, type), point] {
            if (self && self->IsLive())
                self->m_target->OnDrop(type, payload, point.x(), point.y());
        });
    }

    LDropTarget* m_target;
    WindowRef m_window;
    DataTypeId m_type = 0; // of the drag that is being followed
};

DataTypeId GetDataTypeId(std::string_view name)
{
    if (name == kFileListMimeType)
        return kFileListType;
    std::vector<std::string>& names = RegisteredTypes();
    // For an unknown name, find stops at the end and index equals the size, the position where the
    // name is then added. The first new name gets id 1 and the second 2; asking again returns the
    // same id.
    const auto index = static_cast<DataTypeId>(std::find(names.begin(), names.end(), name) - names.begin());
    if (index == names.size())
        names.emplace_back(name);
    return index + 1;
}

std::string GetDataTypeName(DataTypeId id)
{
    if (id == kFileListType)
        return std::string(kFileListMimeType);
    // Id 0, which stands for no type, and ids not handed out give an empty name.
    return id >= 1 && id <= RegisteredTypes().size() ? RegisteredTypes()[id - 1] : std::string();
}

void LDropTarget::AttachToView(LWindowBase& window, ViewHandle view)
{
    // A target serves one view at a time. A null view therefore just detaches it.
    Detach();
    if (view)
        m_filter = new DropFilter(*this, window, *view);
}

void LDropTarget::Detach()
{
    if (m_filter)
        std::exchange(m_filter, nullptr)->Dismiss();
}

void LDragDropHandler::Attach(LWindowBase& window)
{
    AttachToView(window, window.GetView());
}

void LDragDropHandler::OnDrop(DataTypeId, const DropPayload& payload, int, int)
{
    // Payloads of raw bytes are ignored here; a handler for other types has to override this
    // method.
    if (const auto* paths = std::get_if<DraggedFileList>(&payload); paths && !paths->empty())
        OnDropFiles(*paths);
}

bool LDragSource::Drag(ViewHandle view, DataTypeId type, std::span<const uint8_t> data)
{
    // exec below runs an event loop, in which this method could be called again; the flag refuses
    // a second drag.
    if (!view || m_dragging)
        return false;
    auto contents = std::make_unique<QMimeData>();
    contents->setData(ToQt(GetDataTypeName(type)), QByteArrayView(data.data(), data.size()).toByteArray());
    auto* drag = new QDrag(view);
    // The drag takes ownership of the mime data, hence the release.
    drag->setMimeData(contents.release());

    m_dragging = true;
    // Blocks until the drag ends. IgnoreAction means that it was cancelled or that nothing took
    // the data.
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    m_dragging = false;
    return action != Qt::IgnoreAction;
}

void LDragSource::EndSession()
{
    if (m_dragging)
        QDrag::cancel();
}

bool IsKnownMediaExtension(std::string_view extension)
{
    // The known extensions start with a dot, so ".WAV" matches but "wav" does not.
    return std::any_of(std::begin(kMediaExtensions), std::end(kMediaExtensions),
                       [&](std::string_view known) { return EqualsNoCase(known, extension); });
}

} // namespace tolvane
