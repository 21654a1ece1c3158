// The files that a replacing write puts under an interim name beside its target, and what a killed writer leaves of
// them. Each such name is noted in a record of the program's state folder while it exists, and the record is locked
// by its writer; the next start removes what the records of vanished writers name. A file is removed only while it
// is the very one its record was made for (same device and inode, our kind of name), so no user's file is touched.
#pragma once

#include "base/descriptor.h"

#include <string>

namespace tolvane {

// A name beside `target`, unique to this process, and of the kind that RemoveStaleInterimFiles knows.
std::string MakeInterimPath(const std::string& target);

class InterimFileRecord {
public:
    InterimFileRecord() = default;

    // Notes `path`, the name of the open file `file`. Without a state folder nothing is noted, and the write goes on.
    InterimFileRecord(const std::string& path, int file);

    InterimFileRecord(InterimFileRecord&& other) noexcept = default;
    InterimFileRecord& operator=(InterimFileRecord&& other) noexcept;

    // Once the interim name is gone, by a rename or a deletion.
    ~InterimFileRecord() { Drop(); }
    void Drop();

private:
    std::string m_recordPath;
    Descriptor m_record; // holds the lock
};

// Deletes the interim files of writers that have ended without removing them, and their records.
void RemoveStaleInterimFiles();

} // namespace tolvane
