// Shadow of the machine on the floor: the engine projects the meshes onto the floor plane and
// draws them with this pass (a dark, half transparent colour; each pixel darkened once).
technique ShadowTech
{
    pass P0
    {
        Lighting = false;
        ZWriteEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        StencilEnable = true;
        StencilFunc = Equal;
        StencilRef = 0;
        StencilPass = Incr;
        TextureFactor = 0x59000000;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = TFactor;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = TFactor;
    }
}
