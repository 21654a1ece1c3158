#include "base/file_system.h"
#include "tests/support/files.h"
#include "tests/support/needs_root.h"
#include "tests/support/tools.h"

#include <gmock/gmock.h>
#include <unistd.h>

namespace tolvane::test {
namespace {

// The burn runs as a plain member of group cdrom, for whom the kernel filters the commands. The kernel measures a
// disc only when it is loaded, and this recorder has no tray, so the driver is bound anew. The save finds the disc
// mounted. This recorder knows neither MECHANISM STATUS nor GET EVENT STATUS NOTIFICATION, and the burn goes on
// without them.
TEST(RealKernel, BurnsAndReadsThroughSgIoOnARecorderThatWeDidNotWrite)
{
    TOLVANE_NEEDS_ROOT("tools/with-recorder");
    const LByteBuffer large = NoiseBytes(3'000'001);
    WriteTestFile("files/large.bin", large);
    WriteTestFile("files/small.txt", "small");

    const std::string output = RunTool({SourcePath("tools/with-recorder"), "burned.iso", "sh", "-ec", R"(
        cp -r "$0" files /run/tmp; chmod -R a+rwX /run/tmp /run/home
        chgrp cdrom /dev/sr0; chmod 660 /dev/sr0
        engine() { setpriv --reuid 65534 --regid 65534 --groups cdrom /run/tmp/recorder_guest "$@"; }
        engine scan
        engine status
        engine burn /run/tmp/files/*
        engine scan
        unit=$(basename $(readlink /sys/block/sr0/device))
        for action in unbind bind; do echo $unit >/sys/bus/scsi/drivers/sr/$action; done
        mount -o ro /dev/sr0 /mnt; diff -r files /mnt
        "$0" save saved.iso)",
                                        BuildPath("test-bin/recorder_guest")});

    EXPECT_THAT(output, testing::HasSubstr("GUEST RECORDER: blank DVD+R\n"
                                           "GUEST RECORDER: tray not told, disc not told\n"
                                           "GUEST RECORDER: used DVD"));
    RunTool({"xorriso", "-osirrox", "on", "-indev", "saved.iso", "-extract", "/", "saved"});
    RunTool({"diff", "-r", "files", "saved"});
    RunTool({"cmp", "burned.iso", "saved.iso"});
}

} // namespace
} // namespace tolvane::test
