// Reads arbitrary bytes as a 3D model file, then replays the commands read
// into a recording (on the recording GL fake) and draws it.
#include <cstddef>
#include <cstdint>

#include "Graphics/Graphics_3D_Model.h"
#include "Graphics_API/CommonOpenGL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CGLRecorder gl;
    GL_SetApi(&gl);
    C3DModel model;
    model.LoadFromMemory(data, int32_t(size > INT32_MAX ? INT32_MAX : size));
    // Replaying is bounded by the commands' own limits (128 steps, 64
    // rings); a few hundred of them keep a run short.
    if (model.Count() <= 256) {
        model.Draw(0, 0, 0, -1);
        model.Draw(1, 2, 3, 70000);
    }
    gl.Reset();
    gl.drawn.clear();
    return 0;
}
