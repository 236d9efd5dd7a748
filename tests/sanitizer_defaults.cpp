// The undefined-behaviour checker's defaults for every test executable: a full stack on the
// first report, which also ends the test. UBSAN_OPTIONS in the environment still wins.
extern "C" char const *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
