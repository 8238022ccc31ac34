// Painting surface, fragment stage. Everything written is premultiplied, for
// the blend factors the surface sets per draw:
//   IsEraser 1   erase rectangle: alpha 1 everywhere, which the ZERO,
//                ONE_MINUS_SRC_ALPHA blend turns into transparent;
//   NeedToMix 1  brush point: the brush texture's alpha tinted with the colour
//                and scaled by SourceAlpha;
//   otherwise    textured quad: the texture's premultiplied colour as it is.
// IsSprite picks the texture coordinates: the quad's own (1) or the point's (0).

precision mediump float;

uniform sampler2D pageTexture;
uniform int IsSprite;
uniform int NeedToMix;
uniform int IsEraser;
// Looked up by the surface but never set; it has no effect.
uniform int IsMarker;

varying mediump vec4 DestinationColor;
// Full precision where the hardware has it: a 1920-pixel drawable needs more
// than mediump's 10 bits to address single texels.
#ifdef GL_FRAGMENT_PRECISION_HIGH
varying highp vec2 DestinationTextureCoordinates;
#else
varying mediump vec2 DestinationTextureCoordinates;
#endif
varying mediump float DestinationAlpha;

void main(void) {
    if (IsEraser == 1) {
        gl_FragColor = vec4(1.0);
        return;
    }
    // Each branch samples with its own coordinates: choosing the coordinates
    // first and sampling once made 1:1 redraws differ by a level or two on
    // Mesa, and a redrawn snapshot must come back unchanged.
    vec4 texel;
    if (IsSprite == 1) {
        texel = texture2D(pageTexture, DestinationTextureCoordinates);
    } else {
        // Textures hold their bottom row first while point coordinates run
        // from the top of the point down; flipping keeps a brush upright.
        texel = texture2D(pageTexture, vec2(gl_PointCoord.x, 1.0 - gl_PointCoord.y));
    }
    if (NeedToMix == 1) {
        float alpha = texel.a * DestinationColor.a * DestinationAlpha;
        gl_FragColor = vec4(DestinationColor.rgb * alpha, alpha);
    } else {
        gl_FragColor = texel;
    }
}
