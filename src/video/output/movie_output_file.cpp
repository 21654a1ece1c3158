/*
 * Switches a movie file over to a new path once the current file has closed without error.
 */
#include "video/output/movie_output_file.h"

namespace tolvane {

bool LMovieOutputFile::ContinueIn(const std::string& path)
{
    // An earlier error or a failed close keeps the old writer and its error in place.
    if (!Close())
        return false;
    FileWriter::operator=(FileWriter(path));
    return Ok();
}

} // namespace tolvane
