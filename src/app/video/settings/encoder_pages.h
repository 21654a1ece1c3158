// The settings page of each output container.
#pragma once

#include "app/video/settings/encoder_page.h"

namespace tolvane {

// The sound of the source, which some pages offer as a choice.
struct SourceAudioInfo {
    int sampleRate = 0;
    int channels = 0;
};

// Runs the page for the record's container. True for OK, after which the record has been saved in its section.
bool CreateEncoderSettingsPage(LWindow* parent, LVideoOutputSettings& settings,
                               const SourceAudioInfo* sourceAudio = nullptr);

using PageDescriber = EncoderPage(LVideoOutputSettings& settings, const SourceAudioInfo* sourceAudio);

PageDescriber DescribeDvdPage;
PageDescriber DescribeBluRayPage;
PageDescriber DescribeAviPage;
PageDescriber DescribeProfilePage; // DivX and Xvid
PageDescriber DescribeFFmpegPage;  // only where IsFFmpegMuxedContainer holds
PageDescriber DescribeMpegPage;
PageDescriber DescribeWindowsMediaPage;
PageDescriber DescribeThreeGpPage;
PageDescriber DescribeAmvPage;
PageDescriber DescribeDpgPage;
PageDescriber DescribeDvPage;
PageDescriber DescribeVideoOutputOptions; // for containers without a page of their own

} // namespace tolvane
