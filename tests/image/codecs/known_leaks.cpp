// x265 keeps a kilobyte for every encoder that libheif opens. LeakSanitizer asks for this list by name.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libx265.so\n";
}
