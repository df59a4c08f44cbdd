// Under LeakSanitizer (the sanitizer build): the caches that fontconfig keeps
// for cairo's text and the driver handles of PLplot's module loader live until
// exit by design; they are not the tool's leaks, and their count is not news
// on standard error.  libsndfile, refusing a malformed Ogg Vorbis file, leaves
// the vorbis_info that libvorbis allocated for it: that one function is named.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libltdl.so\nleak:libplplot.so\nleak:vorbis_info_init\n";
}

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
