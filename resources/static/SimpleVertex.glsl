// Painting surface, vertex stage. Positions are in drawable pixels with the
// origin at the top left; the projection turns them into clip space. The
// colour, size and alpha are constant per draw.

attribute vec4 Position;
attribute vec4 SourceColor;
attribute vec2 TextureCoordinates;
attribute float PointerSize;
attribute float SourceAlpha;

uniform mat4 modelViewProjectionMatrix;

varying mediump vec4 DestinationColor;
varying highp vec2 DestinationTextureCoordinates;
varying mediump float DestinationAlpha;

void main(void) {
    gl_Position = modelViewProjectionMatrix * Position;
    gl_PointSize = PointerSize;
    DestinationColor = SourceColor;
    DestinationTextureCoordinates = TextureCoordinates;
    DestinationAlpha = SourceAlpha;
}
