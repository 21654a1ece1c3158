// Places the files of VIDEO_TS. A player finds only VIDEO_TS.IFO through the file system and everything else through
// the sector numbers in the IFO files, so each file has to lie exactly where those say.
#pragma once

#include "burn/fs/image_tree.h"
#include "burn/fs/sector_map.h"

namespace tolvane {

// Gives the video folders and their files the upper-case names that players look for.
void NormalizeDvdVideoNames(ImageTree& tree);

// The video manager comes first, then each title set: its IFO, its menu, its titles and its BUP. Files follow each
// other without gaps unless an IFO asks for one. Other files in the folder are left unplaced.
BurnErrorCode PlaceDvdVideoFiles(ImageTree& tree, SectorAllocator& sectors);

} // namespace tolvane
