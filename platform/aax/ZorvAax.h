/* Entry layer of the Zorv.aaxplugin build.

   The seven ACF entry points describe the plug-in and hand out a table of functions
   that create and drive processor instances. Every call returns ZORV_ACF_OK on
   success. A host calls ACFStartup first and ACFShutdown last, on the thread that
   drives the instances. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t ACFRESULT;

enum
{
    ZORV_ACF_OK = 0,
    ZORV_ACF_FALSE = 1,
    ZORV_ACF_ERROR_INVALID_ARGUMENT = -1,
    ZORV_ACF_ERROR_NOT_STARTED = -2,
    ZORV_ACF_ERROR_UNKNOWN_CLASS = -3
};

#define ZORV_ACF_INTERFACE_VERSION 1u

typedef struct ZorvAaxParameter
{
    const char* identifier;
    const char* name;
    float minimum;
    float maximum;
    float defaultValue;
    float defaultNormalised;
} ZorvAaxParameter;

typedef struct ZorvAaxBus
{
    const char* name;
    int32_t isInput;
    int32_t defaultChannels;
} ZorvAaxBus;

typedef struct ZorvAaxPluginDescription
{
    uint32_t interfaceVersion;
    const char* name;
    const char* manufacturer;
    const char* version;
    uint32_t manufacturerCode;
    uint32_t productCode;
    const char* effectIdentifier;
    int32_t numBuses;
    const ZorvAaxBus* buses;
    int32_t numParameters;
    const ZorvAaxParameter* parameters;
} ZorvAaxPluginDescription;

typedef struct ZorvAaxComponent
{
    const char* effectIdentifier;
    const char* classIdentifier;
} ZorvAaxComponent;

typedef struct ZorvAaxInstance ZorvAaxInstance;

/* Functions that drive one processor instance. Parameter values are normalised
   (0 to 1) as the host automates them; state blobs are the processor's own. */
typedef struct ZorvAaxProcessorFunctions
{
    uint32_t interfaceVersion;
    ZorvAaxInstance* (*create) (void);
    void (*destroy) (ZorvAaxInstance*);
    ACFRESULT (*prepare) (ZorvAaxInstance*, double sampleRate, int32_t maxBlockSize, int32_t mainChannels);
    ACFRESULT (*process) (ZorvAaxInstance*, float* const* mainChannels, int32_t numMainChannels,
                          const float* sidechain, int32_t numSamples);
    ACFRESULT (*setParameter) (ZorvAaxInstance*, const char* identifier, float normalisedValue);
    ACFRESULT (*getParameter) (ZorvAaxInstance*, const char* identifier, float* normalisedValue);
    /* The parameter's text for a normalised value, UTF-8, cut to fit the buffer. */
    ACFRESULT (*getParameterText) (ZorvAaxInstance*, const char* identifier, float normalisedValue,
                                   char* text, int32_t capacity);
    /* Writes up to capacity bytes and returns the full size of the state (or < 0). */
    int32_t (*getState) (ZorvAaxInstance*, void* buffer, int32_t capacity);
    ACFRESULT (*setState) (ZorvAaxInstance*, const void* data, int32_t size);
} ZorvAaxProcessorFunctions;

ACFRESULT ACFRegisterPlugin (void* host, const ZorvAaxPluginDescription** description);
ACFRESULT ACFRegisterComponent (void* host, uint32_t index, const ZorvAaxComponent** component);
ACFRESULT ACFGetClassFactory (void* host, const char* classIdentifier, const ZorvAaxProcessorFunctions** functions);
ACFRESULT ACFCanUnloadNow (void* host);
ACFRESULT ACFStartup (void* host);
ACFRESULT ACFShutdown (void* host);
ACFRESULT ACFGetSDKVersion (uint64_t* version);

#ifdef __cplusplus
}
#endif
