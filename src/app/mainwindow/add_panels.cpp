/*
 * Shows the panels for choosing files or a folder to add to a disc. The kind of disc decides the
 * filter, the default folder and whether folders can be picked along with files. Both panels share
 * kLoadFromFolderSetting and write it only after a choice, so a cancel leaves it as it was.
 */
#include "app/mainwindow/add_panels.h"

#include "app/app_settings.h"
#include "base/folders.h"
#include "gui/controls/file_panels.h"

namespace tolvane {
namespace {

constexpr const char* kAudioPatterns =
    "*.wav;*.mp3;*.oga;*.ogg;*.wma;*.aif;*.aiff;*.aifc;*.au;*.ra;*.ram;*.rm;*.rmj;*.flac;*.aac;*.caf;*.gsm;"
    "*.3ga;*.vox;*.raw;*.ds2;*.dct;*.m4a;*.mp4;*.m4b;*.m4r;*.mov;*.mp2;*.mpc;*.mpga;*.shn;*.amr;*.ape;*.spx;"
    "*.opus;*.wv;*.mid;*.midi;*.smf;*.voc;*.moh";

constexpr const char* kVideoPatterns =
    "*.264;*.3g2;*.3gp;*.3gpp;*.asf;*.asx;*.avi;*.bik;*.dat;*.dav;*.div;*.divx;*.dv;*.dvr-ms;*.evo;*.f4v;"
    "*.flc;*.flv;*.gif;*.k3g;*.kmv;*.m1v;*.m2p;*.m2t;*.m2ts;*.m2v;*.m4v;*.mjpeg;*.mkv;*.mod;*.moov;*.mov;"
    "*.mp4;*.mp4v;*.mpe;*.mpeg;*.mpg;*.mqv;*.mts;*.mtv;*.mxf;*.nsv;*.nut;*.ogg;*.ogm;*.ogv;*.prores;*.rm;"
    "*.rmvb;*.rv;*.swf;*.thp;*.tod;*.ts;*.ts4;*.vob;*.vro;*.webm;*.wmv;*.wtv;*.xmv;*.xvid;*.y4m";

// Offered on an audio disc beside the audio patterns; a video disc gets the longer list above.
constexpr const char* kVideoWithSoundPatterns =
    "*.avi;*.mov;*.mp4;*.wmv;*.mpg;*.mpeg;*.3gp;*.asf;*.flv;*.mod;*.swf;*.dv";

// Each names its patterns.
constexpr std::string_view kAudioFormats[] = {
    "Wave Files (*.wav, *.w64, *.rf64)",
    "MPEG Layer-3 Files (*.mp3, *.mp2, *.mpga)",
    "Ogg Vorbis Files (*.oga, *.ogg, *.weba)",
    "Windows Media Audio Files (*.wma)",
    "Apple AIFF Files (*.aif, *.aiff, *.aifc)",
    "Sun AU Files (*.au)",
    "Real Audio Files (*.ra, *.ram, *.rm, *.rmj)",
    "FLAC Files (*.flac)",
    "AAC Files (*.aac, *.m4a, *.m4b)",
    "iPhone Ringtone Files (*.m4r)",
    "ALAC Files (*.caf)",
    "GSM Files (*.gsm)",
    "3GA Files (*.3ga)",
    "Voc Files (*.voc)",
    "Dialogic Vox Files (*.vox)",
    "Qualcomm PureVoice Files (*.qcp)",
    "Raw Audio Files (*.raw)",
    "MIDI Files (*.mid, *.midi, *.smf)",
    "DS2 Files (*.ds2)",
    "Dictation Files (*.dct)",
    "Record Files (*.act, *.rcd, *.rec)",
    "Shorten Files (*.shn)",
    "AMR Narrowband Audio Files (*.amr)",
    "PC Dart Files (*.dart)",
    "On-Hold Message Files (*.moh)",
    "Musepack Files (*.mpc)",
    "Monkey's Audio Codec (*.ape)",
    "Speex Audio Files (*.spx)",
    "Opus Files (*.opus)",
    "WavPack Audio Files (*.wv)",
    "Windows Media Video Files (*.wmv, *.asf)",
    "MPEG Video Files (*.mpg, *.mpeg)",
    "Audio Video Interleave Files (*.avi)",
    "QuickTime Audio Files (*.mov)",
    "Cache Files (*.aud)",
};

// Takes the patterns from the brackets: "AAC Files (*.aac, *.m4a, *.m4b)" gives
// "*.aac;*.m4a;*.m4b", and the caption is kept whole. A caption must end in its closing bracket,
// because the last character is cut off unchecked.
FileTypeGroup GroupFromCaption(std::string_view caption)
{
    std::string_view patterns = SkipPast(caption, "(");
    patterns.remove_suffix(1);
    return {std::string(caption), ReplaceAll(patterns, ", ", ";")};
}

// The broad groups come first, then one group for each audio format, and "All Files" is last. A
// data disc gets "All Files" alone.
FileTypeFilter GetFilter(DiscKind kind)
{
    FileTypeFilter filter;
    if (kind == DiscKind::Audio) {
        filter = {{"Audio Files", kAudioPatterns},
                  GroupFromCaption("CD Audio Tracks (*.cda)"),
                  {"Video Files", kVideoWithSoundPatterns}};
        for (const std::string_view caption : kAudioFormats)
            filter.push_back(GroupFromCaption(caption));
    } else if (kind == DiscKind::Video) {
        filter = {{"Video Files", kVideoPatterns}};
    }
    filter.push_back({"All Files", "*.*"});
    return filter;
}

// The default handed to GetFolderSetting. Any kind other than audio and video gets the documents
// folder.
std::string GetUsualFolder(DiscKind kind)
{
    if (kind == DiscKind::Audio)
        return GetMusicFolder();
    return kind == DiscKind::Video ? GetMoviesFolder() : GetDocumentsFolder();
}

} // namespace

LStringList AskFilesToAdd(LWindow* parent, DiscKind kind)
{
    FilePanel panel{.title = "Locate File(s)",
                    .folder = GetFolderSetting(kLoadFromFolderSetting, GetUsualFolder(kind)),
                    .filter = GetFilter(kind)};
    // Only a data disc can take folders as they are, so the other kinds get a panel for files
    // alone.
    LStringList paths =
        kind == DiscKind::Data ? ShowOpenFilesOrFoldersDialog(parent, panel) : ShowOpenFilesDialog(parent, panel);
    // The folder is read back from the panel after it has run, and is stored only if something was
    // chosen.
    if (!paths.empty())
        kLoadFromFolderSetting.Set(panel.folder);
    return paths;
}

std::optional<std::string> AskFolderToAdd(LWindow* parent)
{
    std::optional<std::string> folder =
        ShowChooseFolderDialog(parent, {.title = "Select a Folder to add its contents to the disc.",
                                        .initialFolder = kLoadFromFolderSetting.Get()});
    // The chosen folder itself is stored, not its parent, so the next file panel opens inside it.
    if (folder)
        kLoadFromFolderSetting.Set(*folder);
    return folder;
}

} // namespace tolvane
