/*
 * Begins painting on the borrowed device at baseScale when constructed and ends it on destruction;
 * contentScale multiplies both scales.
 */
#include "platform/ui/PaintDeviceContext.h"

namespace platform {

PaintDeviceContext::PaintDeviceContext(QPaintDevice* device, Size sizeInPoints, double deviceScale,
                                       double baseScale)
    : deviceScale_(deviceScale), baseScale_(baseScale) {
    beginPainting(device, sizeInPoints, baseScale);
}

PaintDeviceContext::~PaintDeviceContext() {
    endPainting();
}

} // namespace platform
