/* The component server of Larkspur: the four entry points of an in-process server, as a
 * C-callable shared library (liblarkspur_server).
 *
 *   DllRegisterServer      writes the registration record of Larkspur.Button into the registry
 *                          file (see below); registering again replaces the record
 *   DllUnregisterServer    removes that record and leaves every other record as it was
 *   DllGetClassObject      gives the class factory of Button, by its class identifier or by the
 *                          name "Larkspur.Button"; the factory creates Button objects
 *   DllCanUnloadNow        LARKSPUR_S_OK while no object, factory reference or server lock is
 *                          alive, LARKSPUR_S_FALSE otherwise
 *
 * The registry file is ours: a text file of sections, one per registered class, each headed by
 * the class identifier in brackets and holding name=value lines. Its location is, in this
 * order: the argument of the ...At functions, the environment variable LARKSPUR_REGISTRY, or
 * "larkspur/registry.ini" in the user's configuration folder ($XDG_CONFIG_HOME, else
 * $HOME/.config). Only the default folder is created when missing. The file is replaced
 * atomically: a new file is written beside it and renamed over it (a symbolic link is followed;
 * a new file is owner-only), and every line of other records keeps its bytes, line ends
 * included. A registry that is not a regular file (a folder, a device, a FIFO) is refused.
 *
 * A created object is a Button whose host is a site that the container fills in later
 * (larkspur::server::SetClientSite, for C++ containers); until then every host call the Button
 * makes fails, as host calls may.
 *
 * Results are 32-bit codes: 0 success, 1 success with the answer "no", negative failure. */
#ifndef LARKSPUR_SERVER_H_
#define LARKSPUR_SERVER_H_

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define LARKSPUR_SERVER_API __attribute__((visibility("default")))
#else
#define LARKSPUR_SERVER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t LarkspurResult;

#define LARKSPUR_S_OK ((LarkspurResult)0)
#define LARKSPUR_S_FALSE ((LarkspurResult)1)
#define LARKSPUR_E_UNEXPECTED ((LarkspurResult)0x8000FFFF)
#define LARKSPUR_E_NOINTERFACE ((LarkspurResult)0x80004002)
#define LARKSPUR_E_POINTER ((LarkspurResult)0x80004003)
#define LARKSPUR_E_FAIL ((LarkspurResult)0x80004005)
#define LARKSPUR_E_ACCESSDENIED ((LarkspurResult)0x80070005)
#define LARKSPUR_E_OUTOFMEMORY ((LarkspurResult)0x8007000E)
#define LARKSPUR_E_INVALIDARG ((LarkspurResult)0x80070057)
#define LARKSPUR_CLASS_E_NOAGGREGATION ((LarkspurResult)0x80040110)
#define LARKSPUR_CLASS_E_CLASSNOTAVAILABLE ((LarkspurResult)0x80040111)
#define LARKSPUR_SELFREG_E_CLASS ((LarkspurResult)0x80040201)

/* Identifiers in their registry spelling; compared without regard to case. */
#define LARKSPUR_CLSID_BUTTON "{dbc8e2f5-1980-4fb4-af76-cae7e4a08099}"
#define LARKSPUR_PROGID_BUTTON "Larkspur.Button"
#define LARKSPUR_IID_BUTTON "{2afcb2ec-5b60-4215-9c53-aee765437d60}"        /* _Button */
#define LARKSPUR_IID_BUTTON_EVENTS "{a98bdca8-5cdf-4964-b666-3041a01db22a}" /* __Button */
#define LARKSPUR_IID_CLASS_FACTORY "{c84d55a1-9622-4c41-8465-b3ada470a8e4}"

typedef struct LarkspurClassFactory LarkspurClassFactory;
typedef struct LarkspurObject LarkspurObject;

/* ---- The entry points ------------------------------------------------------------------- */
LARKSPUR_SERVER_API LarkspurResult DllRegisterServer(void);
LARKSPUR_SERVER_API LarkspurResult DllUnregisterServer(void);
/* classId: LARKSPUR_CLSID_BUTTON or LARKSPUR_PROGID_BUTTON. interfaceId: NULL or
 * LARKSPUR_IID_CLASS_FACTORY. On success *object is a LarkspurClassFactory* holding one
 * reference; on failure it is NULL. */
LARKSPUR_SERVER_API LarkspurResult DllGetClassObject(const char* classId, const char* interfaceId,
                                                     void** object);
LARKSPUR_SERVER_API LarkspurResult DllCanUnloadNow(void);

/* ---- Registration with an explicit registry file ---------------------------------------- */
LARKSPUR_SERVER_API LarkspurResult LarkspurRegisterServerAt(const char* registryFile);
LARKSPUR_SERVER_API LarkspurResult LarkspurUnregisterServerAt(const char* registryFile);
/* The registry file the entry points use. Writes at most `size` bytes including the final NUL
 * and the length it needs (without the NUL) to *needed; LARKSPUR_E_INVALIDARG when it does not
 * fit, LARKSPUR_E_FAIL when no location can be found (no HOME). */
LARKSPUR_SERVER_API LarkspurResult LarkspurRegistryFile(char* buffer, size_t size, size_t* needed);

/* ---- The class factory ------------------------------------------------------------------ */
LARKSPUR_SERVER_API uint32_t LarkspurClassFactory_AddRef(LarkspurClassFactory* factory);
LARKSPUR_SERVER_API uint32_t LarkspurClassFactory_Release(LarkspurClassFactory* factory);
/* outer must be NULL (no aggregation). interfaceId: NULL or LARKSPUR_IID_BUTTON. On success
 * *object is a new LarkspurObject* holding one reference. */
LARKSPUR_SERVER_API LarkspurResult LarkspurClassFactory_CreateInstance(
    LarkspurClassFactory* factory, void* outer, const char* interfaceId, void** object);
/* lock non-zero keeps the server loaded; zero releases one earlier lock. */
LARKSPUR_SERVER_API LarkspurResult LarkspurClassFactory_LockServer(LarkspurClassFactory* factory,
                                                                   int lock);

/* ---- Created objects -------------------------------------------------------------------- */
LARKSPUR_SERVER_API uint32_t LarkspurObject_AddRef(LarkspurObject* object);
/* The last release destroys the Button. */
LARKSPUR_SERVER_API uint32_t LarkspurObject_Release(LarkspurObject* object);
/* How many objects are alive. */
LARKSPUR_SERVER_API uint32_t LarkspurServer_LiveObjects(void);

#ifdef __cplusplus
} /* extern "C" */

namespace larkspur {
class Button;
class Host;

namespace server {

// Sites a created object in its container: from now on its Button reaches `site` (which must
// outlive the object or be replaced first). Null takes the object off its site again.
LARKSPUR_SERVER_API LarkspurResult SetClientSite(LarkspurObject* object, Host* site);

// The Button of a created object, for notifications and dispatch; null for a null object.
LARKSPUR_SERVER_API Button* ButtonOf(LarkspurObject* object);

}  // namespace server
}  // namespace larkspur
#endif

#endif /* LARKSPUR_SERVER_H_ */
